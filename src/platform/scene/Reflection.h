#pragma once
// Reflection registry: for every component type its short name, factory, execution order and
// fields; for plain records (table rows such as level data) their fields. The scene loader,
// Instantiate and the save system all read this one registry.
//
// In a component's .cpp:
//   REGISTER_COMPONENT(EconomyManager, 0, [](auto& t) {
//       t.Field("TotalMoney", &EconomyManager::TotalMoney, kSaveable);
//       t.Field("moneyText", &EconomyManager::moneyText);
//   });
//   REGISTER_STRUCT(LevelData, [](auto& t) { t.Field("tasks", &LevelData::tasks); });
//   REGISTER_ENUM(ItemType, {"None", "Apple", ...});   // names in value order from 0
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "scene/Color.h"
#include "scene/Component.h"
#include "scene/Object.h"

using Json = nlohmann::json;

enum FieldFlags : unsigned {
    kEditor = 1,    // set in scene files (every registered field is)
    kSaveable = 2,  // offered to the save lists
    kRuntime = 4,   // run-time state: not read from scene files, not copied by Instantiate
    kNonNegative = 8,  // a number that is never below zero: a saved value below it is refused
};

enum class ValueKind { Bool, Int, Float, Double, String, Vec2, Vec3, Vec4, Quat, Color, Enum, Ref, List, Struct };

// Reports problems while reading values; the loader adds file and object path.
struct ReadContext {
    std::vector<std::string> errors;
    // Refs found while reading, resolved by the loader once every object exists.
    std::vector<std::pair<RefBase*, std::string>> pendingRefs;
    std::string fieldPath;  // e.g. "levels[2].reward"
    void Fail(const std::string& message) { errors.push_back(fieldPath + ": " + message); }
};

// Describes a value type: how to read and write it as JSON, copy it, and reach its refs.
struct ValueType {
    std::string name;  // full type name, e.g. "float", "Ref<Transform>", "vector<LevelData>"
    ValueKind kind;
    const ValueType* element = nullptr;   // List: element type
    const struct StructType* const* recordSlot = nullptr;  // Struct; filled by registration
    const struct StructType* record() const { return recordSlot ? *recordSlot : nullptr; }
    const std::vector<std::string>* const* enumNamesSlot = nullptr;  // Enum; filled by registration
    const std::vector<std::string>* enumNames() const { return enumNamesSlot ? *enumNamesSlot : nullptr; }

    std::function<Json(const void*)> write;  // refs write their object path
    std::function<void(void*, const Json&, ReadContext&)> read;
    std::function<void(void*, const void*)> copy;
    std::function<void(void*, const std::function<void(RefBase&)>&)> forEachRef;
    std::function<std::size_t(const void*)> listSize;   // List
    std::function<void*(void*, std::size_t)> listAt;    // List
};

// Calls `fn` for every record value inside `value` (itself, list elements, nested records).
void ForEachRecord(const ValueType* type, void* value, const std::function<void(const StructType&, void*)>& fn);

struct FieldInfo {
    std::string name;
    const ValueType* type = nullptr;
    unsigned flags = kEditor;
    std::function<void*(void*)> address;  // from the owner (Component* or record) to the field

    bool saveable() const { return flags & kSaveable; }
    bool runtime() const { return flags & kRuntime; }
    bool nonNegative() const { return flags & kNonNegative; }
};

struct StructType {
    std::string name;
    std::vector<FieldInfo> fields;
    // Checks a value once its references are resolved; returns an error text or "".
    std::function<std::string(const void*)> validate;
    const FieldInfo* FindField(std::string_view n) const;
};

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    int executionOrder = 0;
    std::type_index baseType = typeid(void);  // resolved on use: registration order is free
    std::function<std::unique_ptr<Component>()> factory;
    std::vector<FieldInfo> fields;  // own fields; base fields are in `base`
    // Operations that scene data may call by name (button clicks, unlock reactions).
    std::map<std::string, std::function<void(Component*)>, std::less<>> operations;
    const std::function<void(Component*)>* FindOperation(std::string_view n) const;  // bases too

    const ComponentType* Base() const;
    // Looks through this type and its bases.
    const FieldInfo* FindField(std::string_view n) const;
    void ForEachField(const std::function<void(const FieldInfo&)>& f) const;  // bases first
    bool IsA(const ComponentType* other) const;
};

class TypeRegistry {
public:
    static TypeRegistry& Get();

    ComponentType& AddComponent(const std::string& name, std::type_index t);
    StructType& AddStruct(const std::string& name);
    const ComponentType* Find(std::string_view name) const;
    const ComponentType* Find(std::type_index t) const;
    const StructType* FindStruct(std::string_view name) const;
    std::vector<const ComponentType*> AllComponents() const;

private:
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
    std::map<std::type_index, ComponentType*> byType_;
    std::map<std::string, std::unique_ptr<StructType>, std::less<>> structs_;
};

// ---- value types -----------------------------------------------------------------------

template <class T>
struct ValueTypeOf;  // specialised below; a missing one is a compile error naming T

// A plain record type declares `static constexpr bool kReflectedStruct = true;` and is
// registered with REGISTER_STRUCT.
template <class T>
concept ReflectedStruct = requires { T::kReflectedStruct; };

namespace reflection_detail {
const ValueType* MakeRefType(const std::string& name, std::function<RefBase*(void*)> asRef,
                             std::function<void(void*, const void*)> copy);
// Names are looked up at use, so registration order across sources does not matter.
const ValueType* MakeEnumType(const char* const* typeNameSlot, const std::vector<std::string>* const* namesSlot,
                              std::function<int(const void*)> get, std::function<void(void*, int)> set);
const ValueType* MakeListType(const ValueType* element, std::function<std::size_t(const void*)> size,
                              std::function<void*(void*, std::size_t)> at,
                              std::function<const void*(const void*, std::size_t)> cat,
                              std::function<void(void*, std::size_t)> resize);
const ValueType* MakeStructType(const std::string& name, const StructType* const* recordSlot,
                                std::function<void(void*, const void*)> copy);
std::string ShortTypeName(std::type_index t);
}  // namespace reflection_detail

#define DECLARE_BASIC_VALUE_TYPE(T)                                    \
    template <>                                                        \
    struct ValueTypeOf<T> {                                            \
        static const ValueType* Get();                                 \
    };
DECLARE_BASIC_VALUE_TYPE(bool)
DECLARE_BASIC_VALUE_TYPE(int)
DECLARE_BASIC_VALUE_TYPE(float)
DECLARE_BASIC_VALUE_TYPE(double)
DECLARE_BASIC_VALUE_TYPE(std::string)
DECLARE_BASIC_VALUE_TYPE(glm::vec2)
DECLARE_BASIC_VALUE_TYPE(glm::vec3)
DECLARE_BASIC_VALUE_TYPE(glm::vec4)
DECLARE_BASIC_VALUE_TYPE(glm::quat)
DECLARE_BASIC_VALUE_TYPE(Color)
#undef DECLARE_BASIC_VALUE_TYPE

// Enum names, registered with REGISTER_ENUM.
template <class E>
struct EnumNames {
    static inline const std::vector<std::string>* names = nullptr;
    static inline const char* typeName = "enum";
};

template <class E>
    requires std::is_enum_v<E>
struct ValueTypeOf<E> {
    static const ValueType* Get() {
        static const ValueType* t = reflection_detail::MakeEnumType(
            &EnumNames<E>::typeName, &EnumNames<E>::names,
            [](const void* v) { return static_cast<int>(*static_cast<const E*>(v)); },
            [](void* v, int i) { *static_cast<E*>(v) = static_cast<E>(i); });
        return t;
    }
};

template <class T>
struct ValueTypeOf<Ref<T>> {
    static const ValueType* Get() {
        static const ValueType* t = reflection_detail::MakeRefType(
            "Ref<" + reflection_detail::ShortTypeName(typeid(T)) + ">",
            [](void* v) -> RefBase* { return static_cast<Ref<T>*>(v); },
            [](void* d, const void* s) { *static_cast<Ref<T>*>(d) = *static_cast<const Ref<T>*>(s); });
        return t;
    }
};

template <class T>
struct ValueTypeOf<std::vector<T>> {
    static const ValueType* Get() {
        static const ValueType* t = reflection_detail::MakeListType(
            ValueTypeOf<T>::Get(), [](const void* v) { return static_cast<const std::vector<T>*>(v)->size(); },
            [](void* v, std::size_t i) -> void* { return &(*static_cast<std::vector<T>*>(v))[i]; },
            [](const void* v, std::size_t i) -> const void* {
                return &(*static_cast<const std::vector<T>*>(v))[i];
            },
            [](void* v, std::size_t n) { static_cast<std::vector<T>*>(v)->resize(n); });
        return t;
    }
};

// Records registered with REGISTER_STRUCT.
template <class T>
struct StructRegistration {
    static inline const StructType* record = nullptr;
};

template <ReflectedStruct T>
struct ValueTypeOf<T> {
    static const ValueType* Get() {
        static const ValueType* t = reflection_detail::MakeStructType(
            reflection_detail::ShortTypeName(typeid(T)), &StructRegistration<T>::record,
            [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); });
        return t;
    }
};

// ---- registration ------------------------------------------------------------------------

template <class C>
class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentType& t) : t_(t) {}

    template <class V, class Owner>
    ComponentTypeBuilder& Field(const std::string& name, V Owner::*member, unsigned flags = kEditor) {
        FieldInfo f;
        f.name = name;
        f.type = ValueTypeOf<V>::Get();
        f.flags = flags;
        f.address = [member](void* comp) -> void* {
            return &(static_cast<C*>(static_cast<Component*>(comp))->*member);
        };
        t_.fields.push_back(std::move(f));
        return *this;
    }
    // Fields of a registered base type are found through it.
    template <class B>
    ComponentTypeBuilder& Base() {
        t_.baseType = std::type_index(typeid(B));
        return *this;
    }
    // A public operation without arguments that scene data can call by name.
    template <class Owner>
    ComponentTypeBuilder& Operation(const std::string& name, void (Owner::*method)()) {
        t_.operations[name] = [method](Component* c) { (static_cast<C*>(c)->*method)(); };
        return *this;
    }
    ComponentTypeBuilder& Operation(const std::string& name, std::function<void(C&)> fn) {
        t_.operations[name] = [fn](Component* c) { fn(*static_cast<C*>(c)); };
        return *this;
    }
    ComponentTypeBuilder& Order(int executionOrder) {
        t_.executionOrder = executionOrder;
        return *this;
    }

private:
    ComponentType& t_;
};

template <class S>
class StructTypeBuilder {
public:
    explicit StructTypeBuilder(StructType& t) : t_(t) {}
    template <class V>
    StructTypeBuilder& Field(const std::string& name, V S::*member, unsigned flags = kEditor) {
        FieldInfo f;
        f.name = name;
        f.type = ValueTypeOf<V>::Get();
        f.flags = flags;
        f.address = [member](void* rec) -> void* { return &(static_cast<S*>(rec)->*member); };
        t_.fields.push_back(std::move(f));
        return *this;
    }

private:
    StructType& t_;
};

template <class C, class Fn>
bool RegisterComponentType(const char* name, int order, Fn&& describe) {
    ComponentType& t = TypeRegistry::Get().AddComponent(name, typeid(C));
    t.executionOrder = order;
    if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
        t.factory = [] { return std::unique_ptr<Component>(new C()); };
    ComponentTypeBuilder<C> b(t);
    describe(b);
    return true;
}

template <class S, class Fn>
bool RegisterStructType(const char* name, Fn&& describe) {
    StructType& t = TypeRegistry::Get().AddStruct(name);
    StructRegistration<S>::record = &t;
    StructTypeBuilder<S> b(t);
    describe(b);
    return true;
}

// Registration runs at static initialisation, in any order across sources.
#define REGISTER_COMPONENT(Type, order, ...) \
    static const bool kRegistered_##Type = RegisterComponentType<Type>(#Type, order, __VA_ARGS__)
#define REGISTER_STRUCT(Type, ...) \
    static const bool kRegisteredStruct_##Type = RegisterStructType<Type>(#Type, __VA_ARGS__)
// For nested types: REGISTER_STRUCT_NAMED(Outer::Row, Row, ...) registers it as "Row".
#define REGISTER_STRUCT_NAMED(Type, Name, ...) \
    static const bool kRegisteredStruct_##Name = RegisterStructType<Type>(#Name, __VA_ARGS__)
#define REGISTER_ENUM_NAMED(Type, Name, ...)                                              \
    static const bool kRegisteredEnum_##Name = [] {                                        \
        static const std::vector<std::string> names = __VA_ARGS__;                         \
        EnumNames<Type>::names = &names;                                                   \
        EnumNames<Type>::typeName = #Name;                                                 \
        return true;                                                                       \
    }()
#define REGISTER_ENUM(Type, ...)                                                          \
    static const bool kRegisteredEnum_##Type = [] {                                        \
        static const std::vector<std::string> names = __VA_ARGS__;                         \
        EnumNames<Type>::names = &names;                                                   \
        EnumNames<Type>::typeName = #Type;                                                 \
        return true;                                                                       \
    }()
