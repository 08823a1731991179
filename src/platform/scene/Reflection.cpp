/*
 * Keeps the table of registered component and record types and builds the ValueType descriptors
 * through which field values are written to JSON, read back, copied and searched for references.
 * Basic types fill a descriptor with small lambdas. Lists and records build theirs from the
 * descriptors of their elements and fields, so one call on an outer value recurses down to the
 * leaves. Readers report problems through the ReadContext instead of throwing, and the value they
 * refuse stays unchanged. References are only queued while reading and need a later pass to
 * resolve them. Enum and record details are fetched through slots at each use, because
 * registration may fill those slots after the descriptor is built.
 */
#include "scene/Reflection.h"

#include <cmath>
#include <cxxabi.h>
#include <limits>

#include "scene/GameObject.h"
#include "scene/Transform.h"

// ---- registry -----------------------------------------------------------------------------

const FieldInfo* StructType::FindField(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// The base is looked up by type at each call, so a derived type may be registered before its base.
// Null means either that no base was declared (typeid(void)) or that the declared one is not
// registered; the chain walks below end there in both cases.
const ComponentType* ComponentType::Base() const {
    return baseType == std::type_index(typeid(void)) ? nullptr : TypeRegistry::Get().Find(baseType);
}

// Starts at the most derived type, so a field there hides a base field of the same name.
const FieldInfo* ComponentType::FindField(std::string_view n) const {
    for (const ComponentType* t = this; t; t = t->Base())
        for (const auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

// Recurses to the root before visiting its own fields, which gives the order root, middle,
// derived. Nothing is filtered: a name present in both a base and a derived type is visited twice,
// while FindField returns only the derived one.
void ComponentType::ForEachField(const std::function<void(const FieldInfo&)>& fn) const {
    if (const ComponentType* b = Base()) b->ForEachField(fn);
    for (const auto& f : fields) fn(f);
}

// The nearest type wins, so a derived type can replace a base operation by reusing its name. The
// returned pointer refers to the map entry itself and stays valid until that entry is erased.
const std::function<void(Component*)>* ComponentType::FindOperation(std::string_view n) const {
    for (const ComponentType* t = this; t; t = t->Base()) {
        auto it = t->operations.find(n);
        if (it != t->operations.end()) return &it->second;
    }
    return nullptr;
}

// Comparing addresses is enough because the registry keeps one ComponentType object per name. A
// type counts as being itself, and a null argument gives false.
bool ComponentType::IsA(const ComponentType* other) const {
    for (const ComponentType* t = this; t; t = t->Base())
        if (t == other) return true;
    return false;
}

// A local static is built on the first call, so registrations that run during static
// initialisation find a ready registry whichever source goes first.
TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry r;
    return r;
}

// Registering a name again reuses the existing object, so pointers handed out earlier stay valid.
// Its field list is not cleared, and the builder appends to it.
ComponentType& TypeRegistry::AddComponent(const std::string& name, std::type_index t) {
    auto& slot = byName_[name];
    if (!slot) slot = std::make_unique<ComponentType>();
    slot->name = name;
    slot->type = t;
    // byType_ only borrows the pointer; byName_ owns the object. Holding it by unique_ptr keeps
    // its address fixed however the map grows.
    byType_[t] = slot.get();
    return *slot;
}

// The address must stay fixed, because RegisterStructType stores it in
// StructRegistration<S>::record, where the record's ValueType finds it.
StructType& TypeRegistry::AddStruct(const std::string& name) {
    auto& slot = structs_[name];
    if (!slot) slot = std::make_unique<StructType>();
    slot->name = name;
    return *slot;
}

const ComponentType* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* TypeRegistry::Find(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

const StructType* TypeRegistry::FindStruct(std::string_view name) const {
    auto it = structs_.find(name);
    return it == structs_.end() ? nullptr : it->second.get();
}

// The order is alphabetical, from the map's sorted keys, not the order of registration.
std::vector<const ComponentType*> TypeRegistry::AllComponents() const {
    std::vector<const ComponentType*> out;
    for (const auto& [n, t] : byName_) out.push_back(t.get());
    return out;
}

// Visits a record before the records inside it: one holding a list of two rows gives the outer
// record, row 0, row 1. Each list's size is taken once before its loop, so `fn` may resize lists
// inside the record it receives, but not the list that holds that record. Unregistered records and
// other kinds are passed over.
void ForEachRecord(const ValueType* type, void* value, const std::function<void(const StructType&, void*)>& fn) {
    if (type->kind == ValueKind::List) {
        for (std::size_t i = 0, n = type->listSize(value); i < n; ++i) ForEachRecord(type->element, type->listAt(value, i), fn);
    } else if (type->kind == ValueKind::Struct && type->record()) {
        fn(*type->record(), value);
        for (const auto& f : type->record()->fields) ForEachRecord(f.type, f.address(value), fn);
    }
}

// ---- value types --------------------------------------------------------------------------

namespace {

// Shortens a value for error messages: a 50-character dump becomes its first 37 characters plus
// "...", 40 in total.
std::string Describe(const Json& j) {
    std::string s = j.dump();
    return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// A JSON number as a float, false when it does not fit one (1e300 would become infinity).
bool FloatInRange(const Json& j, float& out) {
    // The range is checked as a double because converting a double beyond the float range is
    // undefined behaviour. `out` is left alone on failure.
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

// Elements are stored as they pass, so after a failure `out` may hold the first few. Callers
// therefore read into a local array and copy it to the real value only when this returns true.
bool ReadFloats(const Json& j, float* out, std::size_t n, ReadContext& ctx, const char* what) {
    if (!j.is_array() || j.size() != n) {
        ctx.Fail(std::string("expected ") + what + " as an array of " + std::to_string(n) + " numbers, got " +
                 Describe(j));
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            ctx.Fail(std::string("expected a number in ") + what + ", got " + Describe(j[i]));
            return false;
        }
        if (!FloatInRange(j[i], out[i])) {
            ctx.Fail(std::string("number out of range in ") + what + ": " + Describe(j[i]));
            return false;
        }
    }
    return true;
}

// Fills the parts the leaf types share; the caller must still set `write` and `read`. forEachRef
// gets a function that does nothing instead of staying unset, because lists and records call it on
// their contents without testing, and calling an empty std::function throws.
template <class T>
ValueType Basic(const char* name, ValueKind kind) {
    ValueType t;
    t.name = name;
    t.kind = kind;
    t.copy = [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); };
    t.forEachRef = [](void*, const std::function<void(RefBase&)>&) {};
    return t;
}

// Gives 0 to 15, for example 'c' is 12, and -1 for anything that is not a hex digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The descriptor is built once, on first use, and its address stays valid for the rest of the
// program, so fields and list types can keep the plain pointer. The other basic types follow the
// same pattern.
const ValueType* ValueTypeOf<bool>::Get() {
    static const ValueType t = [] {
        ValueType v = Basic<bool>("bool", ValueKind::Bool);
        v.write = [](const void* p) { return Json(*static_cast<const bool*>(p)); };
        v.read = [](void* p, const Json& j, ReadContext& c) {
            if (!j.is_boolean()) return c.Fail("expected true or false, got " + Describe(j));
            *static_cast<bool*>(p) = j.get<bool>();
        };
        return v;
    }();
    return &t;
}

const ValueType* ValueTypeOf<int>::Get() {
    static const ValueType t = [] {
        ValueType v = Basic<int>("int", ValueKind::Int);
        v.write = [](const void* p) { return Json(*static_cast<const int*>(p)); };
        v.read = [](void* p, const Json& j, ReadContext& c) {
            // Tests how the number is stored, not its value: 3 is accepted, while 3.0 is a
            // floating-point number and is refused.
            if (!j.is_number_integer()) return c.Fail("expected a whole number, got " + Describe(j));
            // Large unsigned values must be caught before the conversion to long long.
            // 18446744073709551615 would otherwise turn into -1 and pass the range check below.
            if (j.is_number_unsigned() && j.get<unsigned long long>() > static_cast<unsigned long long>(INT32_MAX))
                return c.Fail("number out of range: " + Describe(j));
            auto x = j.get<long long>();
            if (x < INT32_MIN || x > INT32_MAX) return c.Fail("number out of range: " + Describe(j));
            *static_cast<int*>(p) = static_cast<int>(x);
        };
        return v;
    }();
    return &t;
}

const ValueType* ValueTypeOf<float>::Get() {
    static const ValueType t = [] {
        ValueType v = Basic<float>("float", ValueKind::Float);
        v.write = [](const void* p) { return Json(*static_cast<const float*>(p)); };
        v.read = [](void* p, const Json& j, ReadContext& c) {
            // Whole numbers are accepted too, so 5 reads as 5.0.
            if (!j.is_number()) return c.Fail("expected a number, got " + Describe(j));
            float f = 0;
            if (!FloatInRange(j, f)) return c.Fail("number out of range: " + Describe(j));
            *static_cast<float*>(p) = f;
        };
        return v;
    }();
    return &t;
}

const ValueType* ValueTypeOf<double>::Get() {
    static const ValueType t = [] {
        ValueType v = Basic<double>("double", ValueKind::Double);
        v.write = [](const void* p) { return Json(*static_cast<const double*>(p)); };
        v.read = [](void* p, const Json& j, ReadContext& c) {
            if (!j.is_number()) return c.Fail("expected a number, got " + Describe(j));
            const double d = j.get<double>();
            // A Json built in memory can hold NaN or infinity even though JSON text has no form
            // for them.
            if (!std::isfinite(d)) return c.Fail("number out of range: " + Describe(j));
            *static_cast<double*>(p) = d;
        };
        return v;
    }();
    return &t;
}

const ValueType* ValueTypeOf<std::string>::Get() {
    static const ValueType t = [] {
        ValueType v = Basic<std::string>("string", ValueKind::String);
        v.write = [](const void* p) { return Json(*static_cast<const std::string*>(p)); };
        v.read = [](void* p, const Json& j, ReadContext& c) {
            if (!j.is_string()) return c.Fail("expected a text, got " + Describe(j));
            *static_cast<std::string*>(p) = j.get<std::string>();
        };
        return v;
    }();
    return &t;
}

// Writes the components as an array of N numbers, reaching them from the address of the first
// because glm stores them side by side. Reading goes through a local array, so a bad third number
// does not leave the first two changed.
#define VECTOR_TYPE(T, NAME, KIND, N)                                                            \
    const ValueType* ValueTypeOf<T>::Get() {                                                     \
        static const ValueType t = [] {                                                          \
            ValueType v = Basic<T>(NAME, KIND);                                                  \
            v.write = [](const void* p) {                                                        \
                const float* f = &(*static_cast<const T*>(p))[0];                                \
                Json a = Json::array();                                                          \
                for (int i = 0; i < N; ++i) a.push_back(f[i]);                                   \
                return a;                                                                        \
            };                                                                                   \
            v.read = [](void* p, const Json& j, ReadContext& c) {                                \
                float f[N];                                                                      \
                if (ReadFloats(j, f, N, c, NAME))                                                \
                    for (int i = 0; i < N; ++i) (*static_cast<T*>(p))[i] = f[i];                 \
            };                                                                                   \
            return v;                                                                            \
        }();                                                                                     \
        return &t;                                                                               \
    }
VECTOR_TYPE(glm::vec2, "vec2", ValueKind::Vec2, 2)
VECTOR_TYPE(glm::vec3, "vec3", ValueKind::Vec3, 3)
VECTOR_TYPE(glm::vec4, "vec4", ValueKind::Vec4, 4)
#undef VECTOR_TYPE

// Rotations are written as Euler angles in degrees; four numbers read as x, y, z, w.
const ValueType* ValueTypeOf<glm::quat>::Get() {
    static const ValueType t = [] {
        ValueType v = Basic<glm::quat>("quat", ValueKind::Quat);
        v.write = [](const void* p) {
            glm::vec3 e = Math::ToEuler(*static_cast<const glm::quat*>(p));
            return Json::array({e.x, e.y, e.z});
        };
        v.read = [](void* p, const Json& j, ReadContext& c) {
            float f[4];
            // Only a length of exactly four selects the quaternion form. Everything else goes to
            // the three-number branch, so a wrong length or a non-array is reported as needing 3
            // numbers.
            if (j.is_array() && j.size() == 4) {
                // The glm constructor takes w first, hence f[3] in front: [0, 0, 0, 1] becomes
                // quat(1, 0, 0, 0), no rotation. Normalising makes up for hand-typed or rounded
                // numbers that are not quite of unit length.
                if (ReadFloats(j, f, 4, c, "quat"))
                    *static_cast<glm::quat*>(p) = glm::normalize(glm::quat(f[3], f[0], f[1], f[2]));
            } else if (ReadFloats(j, f, 3, c, "rotation")) {
                *static_cast<glm::quat*>(p) = Math::Euler({f[0], f[1], f[2]});
            }
        };
        return v;
    }();
    return &t;
}

// Colours read as "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1.
const ValueType* ValueTypeOf<Color>::Get() {
    static const ValueType t = [] {
        ValueType v = Basic<Color>("Color", ValueKind::Color);
        // Always writes four floats, never hex text, so a saved colour is not rounded to 8 bits
        // per channel.
        v.write = [](const void* p) {
            const Color& c = *static_cast<const Color*>(p);
            return Json::array({c.r, c.g, c.b, c.a});
        };
        v.read = [](void* p, const Json& j, ReadContext& c) {
            Color& out = *static_cast<Color*>(p);
            if (j.is_string()) {
                std::string s = j.get<std::string>();
                if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
                    // Alpha starts at 1 and keeps that value when the text has only six digits.
                    float ch[4] = {1, 1, 1, 1};
                    // Length 7 gives three pairs and length 9 gives four. Pair i sits at positions
                    // 1 + 2i and 2 + 2i, after the '#'.
                    for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i) {
                        int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
                        if (hi < 0 || lo < 0) return c.Fail("bad colour text " + s);
                        // For example "80" is 8 * 16 + 0 = 128, and 128 / 255 is about 0.502; "FF"
                        // gives exactly 1.
                        ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
                    }
                    // Assigned only after every digit has been checked, so bad text leaves the old
                    // colour whole.
                    out = {ch[0], ch[1], ch[2], ch[3]};
                    return;
                }
                return c.Fail("bad colour text " + s + " (use #RRGGBB or #RRGGBBAA)");
            }
            float f[4] = {1, 1, 1, 1};
            // Three numbers mean an opaque colour. Any other input goes to the four-number branch,
            // whose error asks for 4 numbers.
            if (j.is_array() && j.size() == 3) {
                if (ReadFloats(j, f, 3, c, "colour")) out = {f[0], f[1], f[2], 1};
            } else if (ReadFloats(j, f, 4, c, "colour")) {
                out = {f[0], f[1], f[2], f[3]};
            }
        };
        return v;
    }();
    return &t;
}

namespace reflection_detail {

// Returns the demangled name, with any namespace included, or the raw compiler name if demangling
// fails. __cxa_demangle allocates its result with malloc, so it must be released with free;
// freeing null is harmless.
std::string ShortTypeName(std::type_index t) {
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string s = status == 0 && d ? d : t.name();
    std::free(d);
    return s;
}

const ValueType* MakeRefType(const std::string& name, std::function<RefBase*(void*)> asRef,
                             std::function<void(void*, const void*)> copy) {
    auto* v = new ValueType();  // lives for the program, like every registered type
    v->name = name;
    v->kind = ValueKind::Ref;
    v->copy = std::move(copy);
    v->write = [asRef](const void* p) -> Json {
        // asRef takes a mutable pointer because `read` needs one; here the Ref is only queried.
        Object* o = asRef(const_cast<void*>(p))->GetObject();
        if (!o) return nullptr;
        // A component is written as the path of the object it sits on, so the text is the same for
        // a Ref to the object and a Ref to one of its components. An empty Ref is written as null,
        // which `read` turns back into an empty one.
        if (auto* go = dynamic_cast<GameObject*>(o)) return go->transform()->Path();
        if (auto* c = dynamic_cast<Component*>(o)) return c->transform()->Path();
        return nullptr;
    };
    v->read = [asRef](void* p, const Json& j, ReadContext& c) {
        RefBase* r = asRef(p);
        if (j.is_null()) {
            r->SetObject(nullptr);
            return;
        }
        if (!j.is_string()) return c.Fail("expected an object path or null, got " + Describe(j));
        // The target may not exist yet, so only the Ref's address and the path are queued, and the
        // Ref keeps its old target for now. That address must stay valid until the queue is
        // resolved: a list or object holding the Ref must not be resized, moved or destroyed
        // before then.
        c.pendingRefs.emplace_back(r, j.get<std::string>());
    };
    v->forEachRef = [asRef](void* p, const std::function<void(RefBase&)>& f) { f(*asRef(p)); };
    return v;
}

// Takes the addresses of the name slots, not their contents, since REGISTER_ENUM may run later.
// The lambdas capture `v` to refresh its name, which works because the descriptor is never
// deleted.
const ValueType* MakeEnumType(const char* const* typeNameSlot, const std::vector<std::string>* const* namesSlot,
                              std::function<int(const void*)> get, std::function<void(void*, int)> set) {
    auto* v = new ValueType();
    v->name = *typeNameSlot;  // refreshed on every use below
    v->kind = ValueKind::Enum;
    v->enumNamesSlot = namesSlot;
    v->copy = [get, set](void* d, const void* s) { set(d, get(s)); };
    v->forEachRef = [](void*, const std::function<void(RefBase&)>&) {};
    v->write = [v, get, namesSlot, typeNameSlot](const void* p) -> Json {
        v->name = *typeNameSlot;
        int i = get(p);
        const auto* names = *namesSlot;
        // With names {"None", "Apple"}, value 1 is written as "Apple". A value outside the list,
        // or an enum without registered names, is written as its number.
        if (names && i >= 0 && static_cast<std::size_t>(i) < names->size()) return (*names)[static_cast<std::size_t>(i)];
        return i;
    };
    v->read = [v, set, namesSlot, typeNameSlot](void* p, const Json& j, ReadContext& c) {
        const auto* names = *namesSlot;
        const std::string name = *typeNameSlot;
        v->name = name;
        if (j.is_number_integer()) {
            long long i = j.get<long long>();
            // With registered names a number must be a valid index into them. Without names the
            // next check only asks that it fits an int.
            if (names && (i < 0 || i >= static_cast<long long>(names->size())))
                return c.Fail(name + " value " + std::to_string(i) + " is out of range");
            if (i < INT32_MIN || i > INT32_MAX) return c.Fail(name + " value " + std::to_string(i) + " is out of range");
            return set(p, static_cast<int>(i));
        }
        // Names must match exactly, including case, and their position in the list is the value.
        // Text for an enum without registered names falls through to the last error.
        if (j.is_string() && names) {
            auto s = j.get<std::string>();
            for (std::size_t i = 0; i < names->size(); ++i)
                if ((*names)[i] == s) return set(p, static_cast<int>(i));
            return c.Fail("unknown " + name + " value " + s);
        }
        c.Fail("expected a " + name + " name, got " + Describe(j));
    };
    return v;
}

// Builds a list descriptor from the element's descriptor plus four accessors that hide the
// vector's real type. The element descriptor is kept by pointer and must outlive this one.
const ValueType* MakeListType(const ValueType* element, std::function<std::size_t(const void*)> size,
                              std::function<void*(void*, std::size_t)> at,
                              std::function<const void*(const void*, std::size_t)> cat,
                              std::function<void(void*, std::size_t)> resize) {
    auto* v = new ValueType();
    v->name = "vector<" + element->name + ">";
    v->kind = ValueKind::List;
    v->element = element;
    v->listSize = size;
    v->listAt = at;
    v->copy = [=](void* d, const void* s) {
        std::size_t n = size(s);
        // Resizing comes first so that each target element exists before it is assigned. Extra old
        // elements are dropped, and copying an empty list empties the target.
        resize(d, n);
        for (std::size_t i = 0; i < n; ++i) element->copy(at(d, i), cat(s, i));
    };
    v->forEachRef = [=](void* p, const std::function<void(RefBase&)>& f) {
        for (std::size_t i = 0, n = size(p); i < n; ++i) element->forEachRef(at(p, i), f);
    };
    v->write = [=](const void* p) {
        Json a = Json::array();
        for (std::size_t i = 0, n = size(p); i < n; ++i) a.push_back(element->write(cat(p, i)));
        return a;
    };
    v->read = [=](void* p, const Json& j, ReadContext& c) {
        if (!j.is_array()) return c.Fail("expected a list, got " + Describe(j));
        // Resized once, before any element is read, so the Ref addresses that elements queue in
        // pendingRefs are not moved by this loop. Elements that already existed keep their old
        // content as a starting point, and a record row changes only in the fields its JSON names.
        resize(p, j.size());
        std::string base = c.fieldPath;
        for (std::size_t i = 0; i < j.size(); ++i) {
            // Extends the path for error messages, so "levels" becomes "levels[2]" while the third
            // element is read. The saved base is put back after the loop; without that, later
            // errors would carry a stale index. A bad element is reported and the rest are still
            // read.
            c.fieldPath = base + "[" + std::to_string(i) + "]";
            element->read(at(p, i), j[i], c);
        }
        c.fieldPath = base;
    };
    return v;
}

// `slot` points to the pointer that REGISTER_STRUCT fills, so the descriptor can exist before the
// record is registered. Until then it yields no references, writes an empty object and refuses to
// read. `copy` assigns the whole record, unregistered members included.
const ValueType* MakeStructType(const std::string& name, const StructType* const* slot,
                                std::function<void(void*, const void*)> copy) {
    auto* v = new ValueType();
    v->name = name;
    v->kind = ValueKind::Struct;
    v->recordSlot = slot;
    v->copy = std::move(copy);
    v->forEachRef = [slot](void* p, const std::function<void(RefBase&)>& f) {
        if (!*slot) return;
        for (const auto& fld : (*slot)->fields) fld.type->forEachRef(fld.address(p), f);
    };
    v->write = [slot](const void* p) {
        Json o = Json::object();
        if (!*slot) return o;
        // The const_cast is needed because one `address` function serves both reading and writing;
        // the field is not changed here.
        for (const auto& fld : (*slot)->fields) o[fld.name] = fld.type->write(fld.address(const_cast<void*>(p)));
        return o;
    };
    v->read = [slot, name](void* p, const Json& j, ReadContext& c) {
        const StructType* record = *slot;
        if (!record) return c.Fail("record type " + name + " is not registered");
        if (!j.is_object()) return c.Fail("expected an object for " + record->name + ", got " + Describe(j));
        std::string base = c.fieldPath;
        // Follows the JSON's keys, not the record's fields, so a field missing from the JSON keeps
        // its current value and is no error. The record's `validate` is not called here, since its
        // references may still be waiting in pendingRefs.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const FieldInfo* f = record->FindField(it.key());
            // Set before the unknown-field check so that the error names the offending key, as in
            // "levels[2].reward". An unknown key is reported and skipped, and the remaining keys
            // are still read.
            c.fieldPath = base + "." + it.key();
            if (!f) {
                c.Fail("unknown field of " + record->name);
                continue;
            }
            f->type->read(f->address(p), it.value(), c);
        }
        c.fieldPath = base;
    };
    return v;
}

}  // namespace reflection_detail

