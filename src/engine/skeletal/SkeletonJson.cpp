/*
 * Turns a JSON document into a linked SkeletonData in one forward pass. Both entry points at the
 * bottom run the same Reader, which fills a shared data object and looks names up in what it has
 * already filled: slots find bones, skins find slots and atlas regions, and animations find all of
 * these plus events. The section order in Read is therefore part of the logic. JsonCursor wraps
 * each node so that a failed check can report where it stands, and a failure leaves by exception,
 * so a half-built skeleton is not returned.
 */
#include "engine/skeletal/SkeletonJson.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "engine/skeletal/JsonCursor.h"

namespace engine::skeletal {
namespace {

using json = nlohmann::json;

// Gives 0 to 15, or -1 for a character that is not a hex digit. The cast to unsigned char is
// needed because tolower is undefined for negative char values.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "rrggbbaa" or "rrggbb".
Color ReadColor(const JsonCursor& c) {
    // The length check comes first, so s[i + 1] below stays inside the string.
    const std::string& s = c.String();
    if (s.size() != 6 && s.size() != 8) c.Fail("expected a colour as \"rrggbbaa\"");
    // Alpha starts at 1 and keeps it for the six-digit form. "ff8000" gives 1, 128 / 255 = about
    // 0.502, 0 and alpha 1.
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) c.Fail("expected a colour as \"rrggbbaa\"");
        ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {ch[0], ch[1], ch[2], ch[3]};
}

// A missing colour gives a default-constructed Color; one that is present must be well formed.
Color ColorOr(const JsonCursor& parent, const char* key) {
    JsonCursor c = parent[key];
    return c.IsNull() ? Color{} : ReadColor(c);
}

// Reads a flat number array in order; callers check the length themselves, since its meaning
// differs between uvs, vertices and curves.
std::vector<float> Numbers(const JsonCursor& c) {
    std::vector<float> out;
    out.reserve(c.Array().size());
    for (size_t i = 0; i < c.Size(); ++i) out.push_back(c.At(i).Number());
    return out;
}

// Holds the source name and atlas by reference, so both must outlive it. The entry points use it
// as a temporary for a single read.
class Reader {
public:
    Reader(const std::string& source, const Atlas& atlas) : source_(source), atlas_(atlas) {}

    // Bones must come before slots, slots before skins, and skins and events before animations,
    // because each step resolves names against the earlier ones. Reordering these calls would make
    // valid documents fail with unknown names.
    std::shared_ptr<SkeletonData> Read(const json& doc) {
        JsonCursor root(doc, "", source_);
        root.Object();
        data_ = std::make_shared<SkeletonData>();
        // The section is optional; without it, width and height keep the values SkeletonData
        // starts with.
        if (JsonCursor s = root["skeleton"]; !s.IsNull()) {
            data_->width = s.Number("width", 0);
            data_->height = s.Number("height", 0);
        }
        Bones(root["bones"]);
        Slots(root["slots"]);
        Skins(root["skins"]);
        Events(root["events"]);
        // Slots name their setup attachment before skins are read; check it now.
        for (const auto& slot : data_->slots)
            if (!slot->attachmentName.empty() &&
                (!data_->defaultSkin ||
                 !data_->defaultSkin->GetAttachment(slot->index, slot->attachmentName)))
                root["slots"].At(slot->index)["attachment"].Fail(
                    "no attachment '" + slot->attachmentName + "' in the default skin");
        // Animations come last: their timelines store bone and slot indices, mesh pointers and
        // event pointers, all of which must exist by now.
        if (JsonCursor a = root["animations"]; !a.IsNull())
            for (const auto& [name, _] : a.Object().items()) Animation(name, a[name]);
        return data_;
    }

private:
    // Since a parent is looked up among the bones already added, the finished list has every
    // parent before its children. That also rules out cycles, and a bone that names itself as
    // parent fails because it is not in the list yet.
    void Bones(const JsonCursor& list) {
        if (list.Array().empty()) list.Fail("a skeleton needs at least one bone");
        for (size_t i = 0; i < list.Size(); ++i) {
            JsonCursor b = list.At(i);
            auto bone = std::make_shared<BoneData>();
            bone->SetName(b["name"].String());
            if (data_->FindBone(bone->GetName()))
                b["name"].Fail("bone '" + bone->GetName() + "' appears twice");
            // The index equals the position in the list, which is what timelines and mesh weights
            // refer to.
            bone->index = static_cast<int>(i);
            if (JsonCursor p = b["parent"]; !p.IsNull()) {
                bone->parent = data_->FindBone(p.String());
                if (!bone->parent)
                    p.Fail("no bone '" + p.String() + "' before this one (parents come first)");
            } else if (i > 0) {
                b.Fail("only the first bone may have no parent");
            }
            bone->length = b.Number("length", 0);
            bone->x = b.Number("x", 0);
            bone->y = b.Number("y", 0);
            bone->rotation = b.Number("rotation", 0);
            bone->scaleX = b.Number("scaleX", 1);
            bone->scaleY = b.Number("scaleY", 1);
            bone->shearX = b.Number("shearX", 0);
            bone->shearY = b.Number("shearY", 0);
            bone->inheritRotation = b.Bool("inheritRotation", true);
            bone->inheritScale = b.Bool("inheritScale", true);
            data_->bones.push_back(std::move(bone));
        }
    }

    // Slots are optional. List order becomes the slot index, which is also the setup order that
    // DrawOrderKeys counts from.
    void Slots(const JsonCursor& list) {
        if (list.IsNull()) return;
        for (size_t i = 0; i < list.Array().size(); ++i) {
            JsonCursor s = list.At(i);
            auto slot = std::make_shared<SlotData>();
            slot->SetName(s["name"].String());
            if (data_->FindSlot(slot->GetName()))
                s["name"].Fail("slot '" + slot->GetName() + "' appears twice");
            slot->index = static_cast<int>(i);
            slot->bone = data_->FindBone(s["bone"].String());
            if (!slot->bone) s["bone"].Fail("no bone '" + s["bone"].String() + "'");
            slot->color = ColorOr(s, "color");
            // Kept as a bare name here because the skins that hold attachments are not read yet;
            // Read checks it after Skins.
            slot->attachmentName = s.String("attachment", "");
            std::string blend = s.String("blend", "normal");
            if (blend == "normal") slot->blendMode = BlendMode::Normal;
            else if (blend == "additive") slot->blendMode = BlendMode::Additive;
            else if (blend == "multiply") slot->blendMode = BlendMode::Multiply;
            else if (blend == "screen") slot->blendMode = BlendMode::Screen;
            else s["blend"].Fail("expected normal, additive, multiply or screen");
            data_->slots.push_back(std::move(slot));
        }
    }

    // Returns a reference into the atlas. Fail throws, so the dereference is reached with a found
    // region.
    const Atlas::Region& RegionFor(const JsonCursor& at, const std::string& path) {
        const Atlas::Region* r = atlas_.Find(path);
        if (!r) at.Fail("no region '" + path + "' in the atlas");
        return *r;
    }

    // The path defaults to the attachment's own name, so "head" samples region "head" unless a
    // path says otherwise. The region is resolved before the type is examined, so a bad region is
    // reported ahead of a bad type.
    std::shared_ptr<Attachment> ReadAttachment(const JsonCursor& a, const std::string& name) {
        a.Object();
        std::string type = a.String("type", "region");
        std::string path = a.String("path", name);
        // Points the error at the path when one was written, and otherwise at the whole
        // attachment, whose name served as the path.
        JsonCursor where = a.Has("path") ? a["path"] : a;
        const Atlas::Region& region = RegionFor(where, path);
        std::shared_ptr<Attachment> out;
        if (type == "region") {
            auto r = std::make_shared<RegionAttachment>();
            r->x = a.Number("x", 0);
            r->y = a.Number("y", 0);
            r->rotation = a.Number("rotation", 0);
            r->scaleX = a.Number("scaleX", 1);
            r->scaleY = a.Number("scaleY", 1);
            // Without an explicit size the quad takes the region's size.
            r->width = a.Number("width", region.width);
            r->height = a.Number("height", region.height);
            // Called after placement, scale and size are all filled in.
            r->UpdateOffset();
            // The corners run (u, v), (u, v2), (u2, v2), (u2, v), and the two triangles below
            // share the diagonal between corners 0 and 2.
            r->uvs = {region.u, region.v, region.u, region.v2, region.u2, region.v2, region.u2, region.v};
            r->triangles = {0, 1, 2, 2, 3, 0};
            out = r;
        } else if (type == "mesh") {
            out = ReadMesh(a, region);
        } else {
            a["type"].Fail("expected region or mesh");
        }
        out->name = name;
        out->path = path;
        out->color = ColorOr(a, "color");
        return out;
    }

    // Builds uvs first, because their count fixes the number of vertices against which triangles
    // and positions are then checked.
    std::shared_ptr<MeshAttachment> ReadMesh(const JsonCursor& a, const Atlas::Region& region) {
        auto m = std::make_shared<MeshAttachment>();
        JsonCursor uvs = a["uvs"];
        std::vector<float> local = Numbers(uvs);
        if (local.empty() || local.size() % 2) uvs.Fail("expected u, v pairs");
        size_t count = local.size() / 2;
        // Triangle indices are stored as uint16_t, so the vertex count is held to 65535.
        if (count > std::numeric_limits<uint16_t>::max()) uvs.Fail("too many vertices");
        // Region-relative coordinates count from the region's top-left, as images do.
        m->uvs.resize(local.size());
        // Maps region-relative pairs into the atlas, flipping the vertical axis. With u from 0.25
        // to 0.75 and v from 0.5 to 1, the local pair (0.5, 0.25) becomes u = 0.5 and v = 1 - 0.25
        // * 0.5 = 0.875.
        for (size_t i = 0; i < local.size(); i += 2) {
            m->uvs[i] = region.u + local[i] * (region.u2 - region.u);
            m->uvs[i + 1] = region.v2 - local[i + 1] * (region.v2 - region.v);
        }
        JsonCursor tris = a["triangles"];
        if (tris.Array().empty() || tris.Size() % 3) tris.Fail("expected vertex index triples");
        for (size_t i = 0; i < tris.Size(); ++i) {
            float v = tris.At(i).Number();
            // The range test precedes the cast, so the integer comparison, which rejects fractions
            // such as 1.5, sees a value that fits.
            if (v < 0 || v >= count || v != static_cast<int>(v))
                tris.At(i).Fail("not a vertex index below " + std::to_string(count));
            m->triangles.push_back(static_cast<uint16_t>(v));
        }
        JsonCursor verts = a["vertices"];
        std::vector<float> v = Numbers(verts);
        // The length alone tells the two layouts apart. Plain positions take two numbers per
        // vertex, while a weighted vertex takes at least five (a count and one group of four), so
        // a complete weighted list cannot have the plain length.
        if (v.size() == local.size()) {
            m->vertices = std::move(v);
        } else {
            // Weighted: per vertex a bone count, then (bone index, x, y, weight) per bone.
            m->weighted = true;
            size_t i = 0;
            // Splits the mixed input into two arrays. The input 2, 0, 10, 5, 0.75, 1, -3, 5, 0.25
            // appends 2, 0, 1 to bones and 10, 5, 0.75, -3, 5, 0.25 to vertices, and moves i on by
            // nine.
            for (size_t n = 0; n < count; ++n) {
                if (i >= v.size()) verts.Fail("the weights end before vertex " + std::to_string(n));
                float bones = v[i++];
                // The room check covers all groups of this vertex at once, so the inner loop can
                // read v[i] to v[i + 3] without testing again. The error uses i - 1 because i has
                // already passed the count.
                if (bones < 1 || bones != static_cast<int>(bones) || i + bones * 4 > v.size())
                    verts.At(i - 1).Fail("expected a bone count and that many weights");
                m->bones.push_back(static_cast<int>(bones));
                for (int k = 0; k < static_cast<int>(bones); ++k) {
                    float bone = v[i];
                    if (bone < 0 || bone >= data_->bones.size() || bone != static_cast<int>(bone))
                        verts.At(i).Fail("not a bone index");
                    m->bones.push_back(static_cast<int>(bone));
                    m->vertices.insert(m->vertices.end(), {v[i + 1], v[i + 2], v[i + 3]});
                    i += 4;
                }
            }
            // Leftover numbers mean that the counts and the uvs disagree, so they are rejected
            // rather than ignored.
            if (i != v.size()) verts.Fail("more weights than vertices");
        }
        m->hullLength = a.Integer("hull", 0);
        return m;
    }

    // Reads attachments per skin, then per slot. The same attachment name may occur in several
    // skins, and each occurrence becomes its own object.
    void Skins(const JsonCursor& list) {
        if (list.IsNull()) return;
        for (size_t i = 0; i < list.Array().size(); ++i) {
            JsonCursor s = list.At(i);
            auto skin = std::make_shared<Skin>();
            skin->SetName(s["name"].String());
            if (data_->FindSkin(skin->GetName()))
                s["name"].Fail("skin '" + skin->GetName() + "' appears twice");
            JsonCursor slots = s["attachments"];
            if (!slots.IsNull())
                for (const auto& [slotName, _] : slots.Object().items()) {
                    int slot = data_->SlotIndex(slotName);
                    if (slot < 0) slots[slotName].Fail("no slot '" + slotName + "'");
                    JsonCursor atts = slots[slotName];
                    for (const auto& [attName, __] : atts.Object().items())
                        skin->SetAttachment(slot, attName, ReadAttachment(atts[attName], attName));
                }
            // A non-owning pointer, taken before the move below empties the local. It stays valid
            // because the skins list keeps the same object alive.
            if (skin->GetName() == "default") data_->defaultSkin = skin.get();
            data_->skins.push_back(std::move(skin));
        }
    }

    // Stores each event's default payload, which EventKeys copies into keys that do not override
    // it. No duplicate check is needed, as a parsed JSON object holds each key once.
    void Events(const JsonCursor& map) {
        if (map.IsNull()) return;
        for (const auto& [name, _] : map.Object().items()) {
            JsonCursor e = map[name];
            e.Object();
            auto data = std::make_shared<EventData>();
            data->SetName(name);
            data->intValue = e.Integer("int", 0);
            data->floatValue = e.Number("float", 0);
            data->stringValue = e.String("string", "");
            data_->events.push_back(std::move(data));
        }
    }

    // --- animations ---------------------------------------------------------------------------

    float KeyTime(const JsonCursor& keys, size_t i, std::vector<float>& times) {
        JsonCursor k = keys.At(i);
        k.Object();
        float t = k.Number("time", 0);
        if (t < 0) k["time"].Fail("times cannot be negative");
        if (!times.empty() && t < times.back()) k["time"].Fail("keys must be in time order");
        times.push_back(t);
        return t;
    }

    // An absent curve and "linear" both return the default-constructed Curve. The result is stored
    // for every key, including the last one.
    Curve ReadCurve(const JsonCursor& key) {
        Curve c;
        JsonCursor j = key["curve"];
        if (j.IsNull()) return c;
        if (j.Raw().is_string()) {
            if (j.String() == "stepped") c.type = Curve::Type::Stepped;
            else if (j.String() != "linear") j.Fail("expected linear, stepped or [cx1, cy1, cx2, cy2]");
            return c;
        }
        std::vector<float> p = Numbers(j);
        if (p.size() != 4) j.Fail("expected linear, stepped or [cx1, cy1, cx2, cy2]");
        // Holding both control points' times within 0 to 1 keeps the curve's time from running
        // backwards, so one time has one value. The value coordinates p[1] and p[3] are free,
        // which permits overshoot.
        if (p[0] < 0 || p[0] > 1 || p[2] < 0 || p[2] > 1)
            j.Fail("the control points' times must lie between 0 and 1");
        c = {Curve::Type::Bezier, p[0], p[1], p[2], p[3]};
        return c;
    }

    // Packs the channels of each key side by side, so values holds keys times channels entries in
    // the order given. Translate keys {x: 5} and {x: 7, y: 2} give 5, 0, 7, 2, with the fallback
    // filling the gap.
    void CurveKeys(const JsonCursor& keys, CurveTimeline& t,
                   const std::vector<std::pair<const char*, float>>& channels) {
        if (keys.Array().empty()) keys.Fail("a timeline needs at least one key");
        for (size_t i = 0; i < keys.Size(); ++i) {
            KeyTime(keys, i, t.times);
            JsonCursor k = keys.At(i);
            for (const auto& [name, fallback] : channels) t.values.push_back(k.Number(name, fallback));
            t.curves.push_back(ReadCurve(k));
        }
    }

    void ColorKeys(const JsonCursor& keys, ColorTimeline& t) {
        if (keys.Array().empty()) keys.Fail("a timeline needs at least one key");
        for (size_t i = 0; i < keys.Size(); ++i) {
            KeyTime(keys, i, t.times);
            JsonCursor k = keys.At(i);
            // Unlike setup colours, a key's colour has no default. The six-digit form still works
            // and gives alpha 1.
            Color c = ReadColor(k["color"]);
            t.values.insert(t.values.end(), {c.r, c.g, c.b, c.a});
            t.curves.push_back(ReadCurve(k));
        }
    }

    // Appends timelines in a fixed order: bones, slots, deforms, draw order, events. Every name is
    // resolved to an index or pointer here, so the timelines themselves hold no bone or slot
    // names.
    void Animation(const std::string& name, const JsonCursor& a) {
        a.Object();
        // The namespace qualifier is required, because inside Reader the plain name Animation
        // means this method.
        auto anim = std::make_shared<skeletal::Animation>();
        anim->SetName(name);
        if (JsonCursor bones = a["bones"]; !bones.IsNull())
            for (const auto& [boneName, _] : bones.Object().items()) {
                int bone = data_->BoneIndex(boneName);
                if (bone < 0) bones[boneName].Fail("no bone '" + boneName + "'");
                JsonCursor kinds = bones[boneName];
                for (const auto& [kind, __] : kinds.Object().items()) {
                    using K = BoneTimeline::Kind;
                    std::unique_ptr<BoneTimeline> t;
                    if (kind == "rotate") {
                        t = std::make_unique<BoneTimeline>(K::Rotate, bone);
                        CurveKeys(kinds[kind], *t, {{"value", 0}});
                    } else if (kind == "translate" || kind == "shear") {
                        t = std::make_unique<BoneTimeline>(kind == "shear" ? K::Shear : K::Translate, bone);
                        CurveKeys(kinds[kind], *t, {{"x", 0}, {"y", 0}});
                    } else if (kind == "scale") {
                        t = std::make_unique<BoneTimeline>(K::Scale, bone);
                        // Missing scale channels fall back to 1, as in the bone's setup, where the
                        // other kinds fall back to 0.
                        CurveKeys(kinds[kind], *t, {{"x", 1}, {"y", 1}});
                    } else {
                        kinds[kind].Fail("expected rotate, translate, scale or shear");
                    }
                    anim->timelines.push_back(std::move(t));
                }
            }
        if (JsonCursor slots = a["slots"]; !slots.IsNull())
            for (const auto& [slotName, _] : slots.Object().items()) {
                int slot = data_->SlotIndex(slotName);
                if (slot < 0) slots[slotName].Fail("no slot '" + slotName + "'");
                JsonCursor kinds = slots[slotName];
                for (const auto& [kind, __] : kinds.Object().items()) {
                    if (kind == "color") {
                        auto t = std::make_unique<ColorTimeline>(slot);
                        ColorKeys(kinds[kind], *t);
                        anim->timelines.push_back(std::move(t));
                    } else if (kind == "attachment") {
                        anim->timelines.push_back(AttachmentKeys(kinds[kind], slot));
                    } else {
                        kinds[kind].Fail("expected attachment or color");
                    }
                }
            }
        if (JsonCursor deform = a["deform"]; !deform.IsNull()) Deforms(deform, *anim);
        if (JsonCursor order = a["drawOrder"]; !order.IsNull())
            anim->timelines.push_back(DrawOrderKeys(order));
        if (JsonCursor events = a["events"]; !events.IsNull())
            anim->timelines.push_back(EventKeys(events));
        // Runs once all timelines are in place; one added later would be missed by it.
        anim->Finish();
        if (data_->FindAnimation(name)) a.Fail("animation '" + name + "' appears twice");
        data_->animations.push_back(std::move(anim));
    }

    // A null or absent name is stored as an empty string and skips the lookup, while a given name
    // must exist.
    std::unique_ptr<Timeline> AttachmentKeys(const JsonCursor& keys, int slot) {
        auto t = std::make_unique<AttachmentTimeline>(slot);
        if (keys.Array().empty()) keys.Fail("a timeline needs at least one key");
        for (size_t i = 0; i < keys.Size(); ++i) {
            KeyTime(keys, i, t->times);
            JsonCursor name = keys.At(i)["name"];
            t->names.push_back(name.IsNull() ? "" : name.String());
            if (!name.IsNull() && !AnySkinHas(slot, name.String()))
                name.Fail("no skin has attachment '" + name.String() + "' for this slot");
        }
        return t;
    }

    // Searches every skin, because a key names an attachment without saying which skin will be
    // worn.
    bool AnySkinHas(int slot, const std::string& name) const {
        return std::any_of(data_->skins.begin(), data_->skins.end(),
                           [&](const auto& s) { return s->GetAttachment(slot, name); });
    }

    void Deforms(const JsonCursor& deform, skeletal::Animation& anim) {
        for (const auto& [skinName, _] : deform.Object().items()) {
            Skin* skin = data_->FindSkin(skinName);
            if (!skin) deform[skinName].Fail("no skin '" + skinName + "'");
            JsonCursor slots = deform[skinName];
            for (const auto& [slotName, __] : slots.Object().items()) {
                int slot = data_->SlotIndex(slotName);
                if (slot < 0) slots[slotName].Fail("no slot '" + slotName + "'");
                JsonCursor atts = slots[slotName];
                for (const auto& [attName, ___] : atts.Object().items()) {
                    // The cast gives null both for a missing attachment and for one that is not a
                    // mesh, so a single check covers both.
                    auto* mesh = dynamic_cast<MeshAttachment*>(skin->GetAttachment(slot, attName));
                    if (!mesh) atts[attName].Fail("no mesh '" + attName + "' in this skin and slot");
                    anim.timelines.push_back(DeformKeys(atts[attName], slot, mesh));
                }
            }
        }
    }

    // Expands each key to a full-length offset array, so keys of one timeline all have the same
    // size. With length 8, offset 2 and vertices [1, -1], the key becomes 0, 0, 1, -1, 0, 0, 0, 0.
    std::unique_ptr<Timeline> DeformKeys(const JsonCursor& keys, int slot, const MeshAttachment* mesh) {
        auto t = std::make_unique<DeformTimeline>(slot, mesh);
        // Weighted vertices are stored as x, y, weight, and weights are not deformed, so nine
        // stored floats take six offsets. That is one pair per bone influence rather than per
        // vertex.
        size_t length = mesh->weighted ? mesh->vertices.size() / 3 * 2 : mesh->vertices.size();
        if (keys.Array().empty()) keys.Fail("a timeline needs at least one key");
        for (size_t i = 0; i < keys.Size(); ++i) {
            KeyTime(keys, i, t->times);
            JsonCursor k = keys.At(i);
            std::vector<float> offsets(length, 0);
            int start = k.Integer("offset", 0);
            std::vector<float> given = k.Has("vertices") ? Numbers(k["vertices"]) : std::vector<float>{};
            // The sign is tested first, since a negative start would wrap in the unsigned sum.
            // Passing this check is what keeps the copy below within offsets.
            if (start < 0 || start + given.size() > length)
                k.Fail("the offsets run past the mesh's " + std::to_string(length) + " values");
            std::copy(given.begin(), given.end(), offsets.begin() + start);
            t->offsets.push_back(std::move(offsets));
            t->curves.push_back(ReadCurve(k));
        }
        return t;
    }

    // Each stored order maps a draw position to a slot index. With four slots and slot 0 moved by
    // 2, position 2 gets slot 0, the unchanged list is 1, 2, 3, and the result is 1, 2, 0, 3. A
    // key without offsets stores an empty order.
    std::unique_ptr<Timeline> DrawOrderKeys(const JsonCursor& keys) {
        auto t = std::make_unique<DrawOrderTimeline>();
        int n = static_cast<int>(data_->slots.size());
        for (size_t i = 0; i < keys.Array().size(); ++i) {
            KeyTime(keys, i, t->times);
            JsonCursor k = keys.At(i);
            std::vector<int> order;
            if (JsonCursor offsets = k["offsets"]; !offsets.IsNull() && !offsets.Array().empty()) {
                // Listed slots move by their offset; the others keep their relative order in
                // the places left over.
                order.assign(n, -1);
                std::vector<int> unchanged;
                int original = 0;
                for (size_t j = 0; j < offsets.Size(); ++j) {
                    JsonCursor o = offsets.At(j);
                    int slot = data_->SlotIndex(o["slot"].String());
                    if (slot < 0) o["slot"].Fail("no slot '" + o["slot"].String() + "'");
                    // Original has already moved past the last listed slot, so this rejects
                    // repeated slots as well as unsorted ones.
                    if (slot < original) o["slot"].Fail("slots must be listed in setup order");
                    while (original != slot) unchanged.push_back(original++);
                    // Here original equals the slot's setup index, so the offset counts from the
                    // setup position, not from the previous key's order.
                    int target = original + o.Integer("offset", 0);
                    if (target < 0 || target >= n || order[target] != -1)
                        o["offset"].Fail("moves the slot outside the order or onto another");
                    order[target] = original++;
                }
                while (original < n) unchanged.push_back(original++);
                // Filling from the back while popping from the back preserves relative order. The
                // free places and the unchanged slots are equal in number, so the list does not
                // run out.
                for (int j = n - 1; j >= 0; --j)
                    if (order[j] == -1) {
                        order[j] = unchanged.back();
                        unchanged.pop_back();
                    }
            }
            t->orders.push_back(std::move(order));
        }
        return t;
    }

    // Each key becomes an Event of its own, with payload fields it omits copied from the
    // definition. If the definition has int 3, a key without "int" carries 3.
    std::unique_ptr<Timeline> EventKeys(const JsonCursor& keys) {
        auto t = std::make_unique<EventTimeline>();
        for (size_t i = 0; i < keys.Array().size(); ++i) {
            float time = KeyTime(keys, i, t->times);
            JsonCursor k = keys.At(i);
            EventData* data = data_->FindEvent(k["name"].String());
            if (!data) k["name"].Fail("no event '" + k["name"].String() + "'");
            auto e = std::make_shared<Event>();
            e->SetName(data->GetName());
            // A non-owning link to the definition held in the skeleton data's events list.
            e->data = data;
            e->time = time;
            e->intValue = k.Integer("int", data->intValue);
            e->floatValue = k.Number("float", data->floatValue);
            e->stringValue = k.String("string", data->stringValue);
            t->events.push_back(std::move(e));
        }
        return t;
    }

    const std::string& source_;
    const Atlas& atlas_;
    std::shared_ptr<SkeletonData> data_;
};

}  // namespace

// The parsed document is a temporary that lives until the whole expression ends, which covers the
// read.
std::shared_ptr<SkeletonData> SkeletonJson::Read(std::string_view text, const std::string& source,
                                                 const Atlas& atlas) {
    return Reader(source, atlas).Read(JsonCursor::Parse(text, source));
}

// For a document that is already parsed; source is used to label errors.
std::shared_ptr<SkeletonData> SkeletonJson::FromJson(const nlohmann::json& doc,
                                                     const std::string& source,
                                                     const Atlas& atlas) {
    return Reader(source, atlas).Read(doc);
}

}  // namespace engine::skeletal
