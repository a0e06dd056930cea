/*
 * Gives scripts a WebRequest type whose Get and Post check their arguments and build a
 * ScriptWebRequest without sending anything. SendWebRequest and the getters go through Sent, which
 * on first use creates the engine request from the stored URL, form and headers and keeps it for
 * later calls. Headers can therefore be set only until then, and merely polling a property such as
 * isDone starts the transfer.
 */
#include <algorithm>
#include <cstdio>
#include <cctype>
#include <optional>
#include <stdexcept>

#include "engine/core/Collections.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/io/WebRequest.h"

namespace engine {
namespace {

// A web request as scripts hold it. It is sent by SendWebRequest, or by the first look at
// its outcome (coroutine.www does that), so headers can be set between its making and its
// sending; the transfer goes on while the script holds the request.
class ScriptWebRequest : public Object {
    GH_TYPE_BODY(ScriptWebRequest)

public:
    ScriptWebRequest(std::string url, std::optional<WebRequest::Form> form)
        : url_(std::move(url)), form_(std::move(form)) {}

    void SetRequestHeader(const std::string& name, const std::string& value) {
        if (request_) throw std::logic_error("the request has been sent; set headers before");
        WebRequest::CheckHeader(name, value);
        for (auto& header : headers_)
            if (WebRequest::SameHeaderName(header.first, name)) {
                // Replaces the value in place, keeping the position and the spelling first used:
                // setting "accept" and then "Accept" leaves one header, named accept, with the
                // second value.
                header.second = value;
                return;
            }
        headers_.emplace_back(name, value);
    }
    Value SendWebRequest() {
        // A repeated call finds the request already made, so nothing is sent twice.
        Sent();
        return Value(static_cast<Object*>(this));
    }

    bool IsDone() const { return Sent().IsDone(); }
    float Progress() const { return Sent().Progress(); }
    // Empty until done, as the body is only complete then.
    std::string Text() const { return IsDone() ? request_->Text() : std::string(); }
    // IsDone goes through Sent, so request_ is set by the time it is dereferenced.
    std::vector<uint8_t> Bytes() const { return IsDone() ? request_->Data() : std::vector<uint8_t>(); }
    std::string Error() const { return Sent().Error(); }
    int64_t ResponseCode() const { return Sent().Status(); }
    bool IsNetworkError() const { return Sent().IsNetworkError(); }
    bool IsHttpError() const { return Sent().IsHttpError(); }
    int64_t BytesReceived() const { return static_cast<int64_t>(Sent().BytesReceived()); }
    Value GetResponseHeader(const std::string& name) {
        std::optional<std::string> value = Sent().ResponseHeader(name);
        // Nil means the header is absent; one with an empty value gives an empty string.
        return value ? Value(*value) : Value();
    }
    // Every header of the answer by the name the server gave it; repeated ones joined.
    Value GetResponseHeaders() {
        auto headers = std::make_shared<HostDictionary>();
        for (const auto& [name, value] : Sent().ResponseHeaders()) {
            // Nil here means the name has not come up yet. Two lines X-A: 1 and X-A: 2 end as "1,
            // 2".
            Value before = headers->Get(name);
            headers->Set(name, before.IsNil() ? value : before.AsString() + ", " + value);
        }
        return Value::Owned(headers);
    }
    void Abort() { Sent().Abort(); }

private:
    // The choice rests on whether a form was given, not on its contents, so Post with an empty
    // field list still sends a POST, with an empty body. Should the factory throw, request_ stays
    // null and the next call tries again.
    WebRequest& Sent() const {
        if (!request_)
            request_ = form_ ? WebRequest::PostForm(url_, *form_, headers_)
                             : WebRequest::Get(url_, headers_);
        return *request_;
    }

    std::string url_;
    std::optional<WebRequest::Form> form_;
    WebRequest::Headers headers_;
    // Made on the first look, which a getter may be.
    mutable std::shared_ptr<WebRequest> request_;
};

Value Make(std::string url, std::optional<WebRequest::Form> form) {
    return Value::Owned(std::make_shared<ScriptWebRequest>(std::move(url), std::move(form)));
}

Value Get(const std::string& url) {
    if (url.empty()) throw std::invalid_argument("an empty URL");
    return Make(url, std::nullopt);
}

// A number as a script would print it: 2, not 2.000000.
std::string FieldText(const Value& v) {
    if (v.IsString()) return v.AsString();
    double d = v.AsNumber();
    char text[32];
    // Trailing zeros and rounding noise are dropped: 2.0 gives 2, and 0.1 + 0.2 gives 0.3. From
    // 1e14 up the format switches to an exponent, so a long number that must arrive digit for
    // digit has to be passed as a string. The longest finite result is 21 characters, which fits
    // the buffer.
    std::snprintf(text, sizeof text, "%.14g", d);
    return text;
}

// Fields as {{"name", "value"}, ...}, in order.
Value Post(const std::string& url, const ValueList& fields) {
    if (url.empty()) throw std::invalid_argument("an empty URL");
    WebRequest::Form form;
    for (const Value& field : fields) {
        // The order of the tests matters: size and first element are looked at only once the field
        // is known to be a list. {"score", 2} becomes the pair score and "2"; repeated names are
        // kept.
        if (!field.IsList() || field.AsList().size() != 2 || !field.AsList()[0].IsString())
            throw std::invalid_argument("each form field is {name, value}");
        const Value& v = field.AsList()[1];
        form.emplace_back(field.AsList()[0].AsString(), FieldText(v));
    }
    return Make(url, std::move(form));
}

}  // namespace

GH_TYPE(ScriptWebRequest, "WebRequest") {
    t.Namespace("engine").Base<Object>();
    t.StaticFunction<Value(const std::string&)>("Get", &Get);
    t.Params({"url"});
    // The lambda takes the list by value, matching the registered signature, and passes it to Post
    // by reference.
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
    t.Method("SetRequestHeader", &ScriptWebRequest::SetRequestHeader);
    t.Params({"name", "value"});
    t.Method("SendWebRequest", &ScriptWebRequest::SendWebRequest);
    t.Method("GetResponseHeader", &ScriptWebRequest::GetResponseHeader);
    t.Params({"name"});
    t.Method("GetResponseHeaders", &ScriptWebRequest::GetResponseHeaders);
}

}  // namespace engine
