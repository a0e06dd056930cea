#include <stdexcept>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/io/WebRequest.h"

namespace engine {
namespace {

// A web request as scripts hold it: started at once, polled (or awaited with
// coroutine.www) until done. The transfer goes on while the script holds the request.
class ScriptWebRequest : public Object {
    GH_TYPE_BODY(ScriptWebRequest)

public:
    explicit ScriptWebRequest(std::shared_ptr<WebRequest> r) : request(std::move(r)) {}
    std::shared_ptr<WebRequest> request;

    bool IsDone() const { return request->IsDone(); }
    float Progress() const { return request->Progress(); }
    // Empty until done, as the body is only complete then.
    std::string Text() const { return IsDone() ? request->Text() : std::string(); }
    std::vector<uint8_t> Bytes() const {
        return IsDone() ? request->Data() : std::vector<uint8_t>();
    }
    std::string Error() const { return request->Error(); }
    int64_t ResponseCode() const { return request->Status(); }
    bool IsNetworkError() const { return request->IsNetworkError(); }
    bool IsHttpError() const { return request->IsHttpError(); }
    int64_t BytesReceived() const { return static_cast<int64_t>(request->BytesReceived()); }
    void Abort() { request->Abort(); }
};

Value Start(std::shared_ptr<WebRequest> request) {
    return Value::Owned(std::make_shared<ScriptWebRequest>(std::move(request)));
}

Value Get(const std::string& url) {
    if (url.empty()) throw std::invalid_argument("an empty URL");
    return Start(WebRequest::Get(url));
}

// Fields as {{"name", "value"}, ...}, in order.
Value Post(const std::string& url, const ValueList& fields) {
    if (url.empty()) throw std::invalid_argument("an empty URL");
    WebRequest::Form form;
    for (const Value& field : fields) {
        if (!field.IsList() || field.AsList().size() != 2 || !field.AsList()[0].IsString())
            throw std::invalid_argument("each form field is {name, value}");
        const Value& v = field.AsList()[1];
        form.emplace_back(field.AsList()[0].AsString(),
                          v.IsString() ? v.AsString() : std::to_string(v.AsNumber()));
    }
    return Start(WebRequest::PostForm(url, form));
}

}  // namespace

GH_TYPE(ScriptWebRequest, "WebRequest") {
    t.Namespace("engine").Base<Object>();
    t.StaticFunction<Value(const std::string&)>("Get", &Get);
    t.Params({"url"});
    t.StaticFunction<Value(const std::string&, ValueList)>(
        "Post", [](const std::string& url, ValueList fields) { return Post(url, fields); });
    t.Params({"url", "fields"});
    t.Property("isDone", &ScriptWebRequest::IsDone);
    t.Property("progress", &ScriptWebRequest::Progress);
    t.Property("text", &ScriptWebRequest::Text);
    t.Property("bytes", &ScriptWebRequest::Bytes);
    t.Property("error", &ScriptWebRequest::Error);
    t.Property("responseCode", &ScriptWebRequest::ResponseCode);
    t.Property("isNetworkError", &ScriptWebRequest::IsNetworkError);
    t.Property("isHttpError", &ScriptWebRequest::IsHttpError);
    t.Property("bytesReceived", &ScriptWebRequest::BytesReceived);
    t.Method("Abort", &ScriptWebRequest::Abort);
}

}  // namespace engine
