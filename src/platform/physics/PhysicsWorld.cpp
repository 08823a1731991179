/*
 * Mirrors colliders, rigidbodies and spring joints into a Bullet world, steps it, and turns
 * trigger overlaps into Enter, Stay and Exit callbacks. Each registered component has a record of
 * what Bullet was last told; Sync compares the two and changes Bullet where they differ. FixedStep
 * hands objects that changed scene to their new world, syncs, steps, writes dynamic poses back to
 * the transforms, then collects and sends trigger events. Queries sync first, so they see current
 * values. Sync handles colliders before bodies, because a body's compound is built from its
 * colliders' shapes and roles.
 */
#include "physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "log/Log.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "physics/SpringJoint.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "time/Time.h"

// ---- records kept for every registered component -----------------------------------------
//
// Each collider owns one Bullet collision object used for queries and trigger overlaps:
//   Static   a non-trigger collider without a Rigidbody (also what dynamic bodies hit);
//   Trigger  a trigger volume, static or carried by a Rigidbody;
//   Proxy    a non-trigger collider of a Rigidbody, following it for triggers and queries.
// Each Rigidbody owns a Bullet rigid body (role Body) whose compound shape holds the shapes
// of its non-trigger colliders; only it takes part in contacts and joints.

enum class PhysicsRole : std::uint8_t { Static, Trigger, Proxy, Body };

// Common base of collider and body records. Bullet's user pointer holds a pointer to this base, so
// the filters can read role and layer without knowing the record's type. The role then decides the
// cast: Body means PhysicsBodyRecord, the other three mean PhysicsColliderRecord.
struct PhysicsObjectTag {
    PhysicsRole role = PhysicsRole::Static;
    int layer = 0;
    PhysicsBodyRecord* attached = nullptr;  // the attached body; a body's own record for Body
};

// What Bullet was last told about one collider. The world owns the record through colliders_.
// Bullet keeps raw pointers to the object and the shape, so both must leave the world and any
// compound before the record is deleted.
struct PhysicsColliderRecord : PhysicsObjectTag {
    Collider* collider = nullptr;
    std::shared_ptr<LifeToken> life;
    std::uint64_t id = 0;
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;
    bool inWorld = false;
    // True while the attached body's compound holds a raw pointer to the shape, which must then be
    // taken out before it is replaced or freed.
    bool inCompound = false;
    bool attachDirty = true;
    // False until the first SyncCollider, which then builds, places and adds everything whatever
    // the cached values say.
    bool synced = false;
    bool isTrigger = false;
    std::uint64_t version = 0;
    glm::vec3 scale{1.0f};
    glm::vec3 center{0.0f};
    Collider::Shape shapeDesc;
    std::string problem;
    // Parent chain at the last sync, nearest parent first. A difference starts a new search for
    // the body.
    std::vector<const Transform*> ancestors;
    glm::vec3 relPosition{0.0f};  // pose relative to the attached body
    glm::quat relRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// The colliders list does not own its entries and includes triggers. The rigid body points at the
// compound or the placeholder; both are declared before it, so they are destroyed after it.
struct PhysicsBodyRecord : PhysicsObjectTag {
    Rigidbody* rb = nullptr;
    std::shared_ptr<LifeToken> life;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;  // stands in while there are no shapes
    std::unique_ptr<btRigidBody> rigid;
    std::vector<PhysicsColliderRecord*> colliders;
    bool inWorld = false;
    // Set when an attached collider joins, leaves, or changes its shape, trigger flag or relative
    // pose. SyncBody then rebuilds once, however many colliders changed.
    bool compoundDirty = true;
    // While false, PairAllowed refuses every pair with this body, so the placeholder shape never
    // touches anything.
    bool hasShapes = false;
    bool kinematic = false;
    bool useGravity = true;
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    int constraints = 0;
    glm::vec3 inertia{0.0f};
    // Transform version last exchanged with Bullet, in either direction. A different value means
    // the object was moved by something other than the simulation.
    std::uint64_t writtenVersion = 0;
    bool massWarned = false;
};

struct PhysicsJointRecord {
    SpringJoint* joint = nullptr;
    std::shared_ptr<LifeToken> life;
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    PhysicsBodyRecord* own = nullptr;
    PhysicsBodyRecord* other = nullptr;
    const Rigidbody* connected = nullptr;
    // SyncJoint turns settings into values of zero or more, so -1 never equals one of them and
    // forces the first application.
    float spring = -1, damper = -1, angularSpring = -1, angularDamper = -1, linearLimit = -1, angularLimit = -1;
    bool warnedNoBody = false;
};

namespace {

// Smallest half size or radius given to Bullet, so a size of zero still makes a valid shape.
constexpr float kMinSize = 1e-3f;
// A kinematic body that moved further than this since its last step is placed at its new pose
// instead of swept to it, so a jump does not turn into a huge velocity.
constexpr float kTeleportDistance = 2.0f;
// Length used for an infinite ray, because the ray's end point has to be finite.
constexpr float kInfiniteRay = 1000.0f;

// Bit b of row a tells whether layers a and b collide. SetLayerCollision writes both rows, which
// keeps the matrix symmetric. All worlds share this one matrix.
std::array<std::uint32_t, 32>& LayerMatrix() {
    static std::array<std::uint32_t, 32> m = [] {
        std::array<std::uint32_t, 32> a{};
        a.fill(0xFFFFFFFFu);
        return a;
    }();
    return m;
}
// Raised at each change of the matrix. A world that remembers an older number refilters all its
// objects at its next sync.
std::uint64_t& LayerMatrixVersion() {
    static std::uint64_t v = 1;
    return v;
}

btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const glm::quat& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

// The layer is later used as an array index and a shift count without further checks, so a value
// outside 0..31 becomes layer 0 here.
int SafeLayer(int layer) { return layer >= 0 && layer < 32 ? layer : 0; }

bool LayersCollide(int a, int b) { return (LayerMatrix()[static_cast<std::size_t>(a)] >> b) & 1u; }

btTransform MakeTransform(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(glm::normalize(q)), ToBt(p)); }

// Expects a shape that went through Clean: finite sizes, none negative, and an axis from 0 to 2.
// Zero sizes are raised to kMinSize.
std::unique_ptr<btCollisionShape> MakeShape(const Collider::Shape& s) {
    switch (s.kind) {
        case Collider::Shape::Kind::Box: {
            glm::vec3 he = glm::max(s.halfExtents, glm::vec3(kMinSize));
            auto box = std::make_unique<btBoxShape>(ToBt(he));
            // The margin rounds the edges inside the box: keep it small so rays and overlaps
            // meet the box where it is drawn (box-box contacts do not rely on it).
            float smallest = std::min(he.x, std::min(he.y, he.z));
            // Half sizes of 1, 1 and 0.01 give a margin of 0.002, while a box with half sizes of
            // 0.5 gets the full 0.005.
            box->setMargin(std::min(0.005f, smallest * 0.2f));
            return box;
        }
        case Collider::Shape::Kind::Sphere:
            return std::make_unique<btSphereShape>(std::max(s.radius, kMinSize));
        case Collider::Shape::Kind::Capsule: {
            float r = std::max(s.radius, kMinSize);
            // Bullet counts only the part between the cap centres as a capsule's height: a full
            // height of 2 with radius 0.5 passes 1.
            float straight = std::max(0.0f, s.height - 2.0f * r);
            if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
            if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
            return std::make_unique<btCapsuleShape>(r, straight);
        }
    }
    return std::make_unique<btSphereShape>(kMinSize);
}

const PhysicsObjectTag* TagOf(const btCollisionObject* o) {
    return o ? static_cast<const PhysicsObjectTag*>(o->getUserPointer()) : nullptr;
}

// Which pairs the broadphase keeps. Bodies meet bodies and static colliders (at least one
// side dynamic); collider objects only meet when a trigger is involved and at least one side
// moves with a Rigidbody (not both with the same one).
bool PairAllowed(const PhysicsObjectTag& a, const PhysicsObjectTag& b) {
    if (!LayersCollide(a.layer, b.layer)) return false;
    const bool aBody = a.role == PhysicsRole::Body, bBody = b.role == PhysicsRole::Body;
    if (aBody || bBody) {
        if (aBody && bBody)
            return a.attached != b.attached && a.attached->hasShapes && b.attached->hasShapes &&
                   (!a.attached->kinematic || !b.attached->kinematic);
        const PhysicsObjectTag& body = aBody ? a : b;
        const PhysicsObjectTag& other = aBody ? b : a;
        // Triggers and proxies are left out, so a body's contacts come from its compound alone and
        // not a second time from the proxies standing in the same place.
        return other.role == PhysicsRole::Static && body.attached->hasShapes && !body.attached->kinematic;
    }
    if (a.role != PhysicsRole::Trigger && b.role != PhysicsRole::Trigger) return false;
    if (!a.attached && !b.attached) return false;
    // Refuses two colliders carried by the same body. A static collider has null here, which
    // differs from any body, so a static trigger still meets a carried collider.
    return a.attached != b.attached;
}

struct PairFilter : btOverlapFilterCallback {
    // Bullet asks this when two bounds begin to overlap and then keeps the pair. A later change of
    // role, layer or attachment is therefore noticed only once the object has been taken out and
    // added again, as Refilter and RefilterBody do.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* t0 = TagOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const auto* t1 = TagOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        return t0 && t1 && PairAllowed(*t0, *t1);
    }
};

// Query filter: collider objects on the mask's layers, triggers only when asked.
bool QueryAccepts(const btBroadphaseProxy* proxy, std::uint32_t mask, bool includeTriggers) {
    const auto* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    // Bodies are skipped because their non-trigger colliders each have a proxy in the world, and a
    // proxy tells which collider was met.
    if (!tag || tag->role == PhysicsRole::Body) return false;
    if (tag->role == PhysicsRole::Trigger && !includeTriggers) return false;
    return (mask >> tag->layer) & 1u;
}

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, std::uint32_t m, bool triggers)
        : ClosestRayResultCallback(from, to), mask(m), includeTriggers(triggers) {}
    // Replaces Bullet's test of groups and masks, so role, layer and trigger flag alone decide.
    bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryAccepts(proxy, mask, includeTriggers); }
    std::uint32_t mask;
    bool includeTriggers;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const btCollisionObject* p, std::uint32_t m, bool triggers)
        : probe(p), mask(m), includeTriggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryAccepts(proxy, mask, includeTriggers); }
    // Called for each contact point, so one collider can be listed several times; OverlapSphere
    // removes the repeats.
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // A positive distance is a gap: Bullet can report points that are near but do not touch
        // yet.
        if (cp.getDistance() > 0) return 0;
        // The probe can stand on either side of the pair, and the collider found is the other one.
        const btCollisionObject* o =
            w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
        const auto* tag = TagOf(o);
        if (tag && tag->role != PhysicsRole::Body)
            found.push_back(static_cast<const PhysicsColliderRecord*>(tag));
        return 0;
    }
    const btCollisionObject* probe;
    std::uint32_t mask;
    bool includeTriggers;
    std::vector<const PhysicsColliderRecord*> found;
};

// Whether two convex shapes overlap (touching counts). GJK on the shapes without their
// margins, then the margins added back: no penetration depth, no contact points.
bool ConvexOverlap(const btCollisionObject* a, const btCollisionObject* b) {
    // These casts rely on two facts: every shape MakeShape builds is convex, and bodies with their
    // compounds never reach this test.
    const auto* sa = static_cast<const btConvexShape*>(a->getCollisionShape());
    const auto* sb = static_cast<const btConvexShape*>(b->getCollisionShape());
    btVector3 guess = b->getWorldTransform().getOrigin() - a->getWorldTransform().getOrigin();
    // The solver needs a direction to start from, and centres in the same place would give a zero
    // vector.
    if (guess.length2() < 1e-12f) guess = btVector3(1, 0, 0);
    btGjkEpaSolver2::sResults r;
    if (!btGjkEpaSolver2::Distance(sa, a->getWorldTransform(), sb, b->getWorldTransform(), guess, r))
        return true;  // the cores intersect (or the test gave up on touching shapes)
    // A sphere's core is its centre and its margin is its radius. Radii of 0.5 and 0.3 with
    // centres 0.7 apart give 0.7 <= 0.8, so they overlap.
    return r.distance <= sa->getMargin() + sb->getMargin();
}

// Runs Bullet's narrowphase for contact pairs and a plain overlap test for trigger pairs
// (collider objects only ever pair when a trigger is involved, see PairAllowed), which it
// lists for the step's trigger events.
class TriggerDispatcher : public btCollisionDispatcher {
public:
    explicit TriggerDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
        setNearCallback(&Near);
    }
    // Filled while the world steps and read by CollectTriggerEvents. FixedStep empties it before
    // each step. The two records of a pair can come in either order.
    std::vector<std::pair<PhysicsColliderRecord*, PhysicsColliderRecord*>> overlaps;

private:
    // Bullet calls this for the pairs its broadphase holds. A pair without a body is only noted as
    // an overlap and gets no contact points, so it can never push; a pair with a body takes
    // Bullet's usual path.
    static void Near(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
        auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        auto* t0 = static_cast<PhysicsObjectTag*>(o0->getUserPointer());
        auto* t1 = static_cast<PhysicsObjectTag*>(o1->getUserPointer());
        if (t0 && t1 && t0->role != PhysicsRole::Body && t1->role != PhysicsRole::Body) {
            if (ConvexOverlap(o0, o1))
                static_cast<TriggerDispatcher&>(dispatcher)
                    .overlaps.emplace_back(static_cast<PhysicsColliderRecord*>(t0), static_cast<PhysicsColliderRecord*>(t1));
            return;
        }
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    }
};

// Fills the gap with the last item, so the order is not kept: removing 2 from 1, 2, 3, 4 leaves 1,
// 4, 3. Code that needs a fixed order has to sort by id, as the trigger events and OverlapSphere
// do.
template <class T>
void SwapRemove(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

}  // namespace

// The order of the members matters: the world is built from the four above it and, being declared
// later, is destroyed before them. The list of current pairs is kept here so its storage is reused
// from step to step.
struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    TriggerDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    std::vector<std::pair<PairKey, std::pair<PhysicsColliderRecord*, PhysicsColliderRecord*>>> current;
};

// ---- world -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene), impl_(std::make_unique<Impl>()), life_(std::make_shared<LifeToken>()) {
    btDiscreteDynamicsWorld& w = impl_->world;
    w.setGravity(btVector3(0, -9.81f, 0));
    // Static objects are refreshed by hand when they move; moving ones stay active.
    w.setForceUpdateAllAabbs(false);
    // Joint chains (a carried tower) need many iterations to stay upright.
    w.getSolverInfo().m_numIterations = 30;
    // Must be in place before the first object is added, since Bullet consults it as pairs form.
    w.getPairCache()->setOverlapFilterCallback(&impl_->filter);
    layerVersion_ = LayerMatrixVersion();
    Engine& e = Engine::Get();
    // Remembers whether the engine held this scene when the world was made. Only then can
    // CallbacksAllowed read the scene's absence from the engine as a teardown.
    engineOwned_ = (e.HasActiveScene() && &e.scene() == &scene) || &e.persistentScene() == &scene;
}

PhysicsWorld::~PhysicsWorld() {
    // Components hold this same token. Once it reads dead, a collider destroyed later no longer
    // follows its pointer to this world.
    life_->alive = false;
    btDiscreteDynamicsWorld& w = impl_->world;
    // Joints go first because their constraints refer to rigid bodies, then bodies because their
    // compounds point at collider shapes, and colliders last. No Exit is sent from here.
    for (PhysicsJointRecord* j : joints_) {
        DropConstraint(*j);
        // A component that is already gone must not be written to, so its life token is checked
        // before its record pointer is cleared.
        if (j->life->alive) j->joint->record_ = nullptr;
        delete j;
    }
    for (PhysicsBodyRecord* b : bodies_) {
        if (b->inWorld) w.removeRigidBody(b->rigid.get());
        if (b->life->alive) b->rb->record_ = nullptr;
        delete b;
    }
    for (PhysicsColliderRecord* c : colliders_) {
        if (c->inWorld) w.removeCollisionObject(&c->object);
        if (c->life->alive) c->collider->record_ = nullptr;
        delete c;
    }
}

glm::vec3 PhysicsWorld::gravity() const { return ToGlm(impl_->world.getGravity()); }

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    if (!Finite(g)) {
        Log::Warning("PhysicsWorld: gravity must be finite.");
        return;
    }
    impl_->world.setGravity(ToBt(g));
    // Each dynamic body is set explicitly, which keeps those without useGravity at zero. Kinematic
    // bodies are skipped; they get the current value from ApplyBodyParameters when they turn
    // dynamic.
    for (PhysicsBodyRecord* b : bodies_)
        if (!b->kinematic) b->rigid->setGravity(b->useGravity ? ToBt(g) : btVector3(0, 0, 0));
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    // Both layers are checked before anything is written, so one bad layer leaves the matrix
    // unchanged.
    for (int l : {a, b})
        if (l < 0 || l >= 32) {
            Log::Warning("SetLayerCollision: layer {0} is outside 0..31.", l);
            return;
        }
    auto& m = LayerMatrix();
    // Each row gets the other layer's bit: for layers 2 and 5, row 2 changes bit 5 and row 5
    // changes bit 2.
    std::uint32_t ba = 1u << b, bb = 1u << a;
    if (collide) {
        m[static_cast<std::size_t>(a)] |= ba;
        m[static_cast<std::size_t>(b)] |= bb;
    } else {
        m[static_cast<std::size_t>(a)] &= ~ba;
        m[static_cast<std::size_t>(b)] &= ~bb;
    }
    // Pairs that Bullet already holds stay as they are until each world's next Sync sees the new
    // number.
    ++LayerMatrixVersion();
}

bool PhysicsWorld::GetLayerCollision(int a, int b) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return LayersCollide(a, b);
}

void PhysicsWorld::ResetLayerCollisions() {
    LayerMatrix().fill(0xFFFFFFFFu);
    ++LayerMatrixVersion();
}

// Counts linked joints only. A joint that is registered but lacks a usable body has no constraint
// and is left out.
std::size_t PhysicsWorld::jointCount() const {
    return static_cast<std::size_t>(
        std::count_if(joints_.begin(), joints_.end(), [](const PhysicsJointRecord* j) { return j->constraint != nullptr; }));
}

bool PhysicsWorld::CallbacksAllowed() const {
    if (!engineOwned_) return true;
    // While the engine tears a scene down it no longer holds it: no callbacks then.
    Engine& e = Engine::Get();
    return (e.HasActiveScene() && &e.scene() == &scene_) || &e.persistentScene() == &scene_;
}

// ---- registration ------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider* c) {
    if (c->record_) return;
    auto* rec = new PhysicsColliderRecord();
    rec->collider = c;
    rec->life = c->Life();
    rec->id = c->InstanceId();
    // Cast to the base before it becomes a void pointer, because TagOf casts back to exactly that
    // base.
    rec->object.setUserPointer(static_cast<PhysicsObjectTag*>(rec));
    colliders_.push_back(rec);
    c->world_ = this;
    c->worldLife_ = life_;
    c->record_ = rec;
    // Attaches, shapes and places the collider at once, so it does not have to wait for the next
    // step to be in the world.
    SyncCollider(*rec);
}

// The order matters. Pairs are erased and their Exits prepared while the record still names its
// body; then the collider leaves the body, Bullet and the list. The Exits go out last, so a
// callback that adds or removes colliders never meets a half-removed record.
void PhysicsWorld::RemoveCollider(Collider* c) {
    PhysicsColliderRecord* rec = c->record_;
    if (!rec) return;
    std::vector<TriggerEvent> exits;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->first.a == rec->id || it->first.b == rec->id) {
            // A pair whose Enter reached neither side owes no Exit.
            if (it->second.enteredA || it->second.enteredB) {
                TriggerEvent e{EventKind::Exit, it->first, it->second.a, it->second.b, {}, {},
                               it->second.enteredA, it->second.enteredB};
                // The side being removed keeps its body's object as a receiver.
                Collider* a = it->second.a.Get();
                Collider* b = it->second.b.Get();
                auto bodyObject = [](Collider* x) -> GameObject* {
                    PhysicsColliderRecord* r = x ? x->record_ : nullptr;
                    return r && r->attached ? r->attached->rb->gameObject() : nullptr;
                };
                e.aBody = bodyObject(a);
                e.bBody = bodyObject(b);
                exits.push_back(std::move(e));
            }
            // With the pair gone, DispatchEvents also drops any Enter or Stay still queued for it.
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
    DetachFromBody(*rec);
    if (rec->inWorld) impl_->world.removeCollisionObject(&rec->object);
    SwapRemove(colliders_, rec);
    c->record_ = nullptr;
    delete rec;
    // At once, even from inside another callback: the collider is still readable now.
    if (!exits.empty() && CallbacksAllowed())
        for (const TriggerEvent& e : exits) DeliverExit(e);
}

namespace {

// Mass, inertia, damping, gravity and frozen axes of a body from its cached parameters.
void ApplyBodyParameters(PhysicsBodyRecord& rec, const btVector3& worldGravity) {
    // Reads only the values cached in the record, so callers must copy the Rigidbody's settings
    // there first.
    btRigidBody& b = *rec.rigid;
    const int c = rec.constraints;
    b.setLinearFactor(btVector3((c & Rigidbody::kFreezePositionX) ? 0 : 1, (c & Rigidbody::kFreezePositionY) ? 0 : 1,
                                (c & Rigidbody::kFreezePositionZ) ? 0 : 1));
    b.setAngularFactor(btVector3((c & Rigidbody::kFreezeRotationX) ? 0 : 1, (c & Rigidbody::kFreezeRotationY) ? 0 : 1,
                                 (c & Rigidbody::kFreezeRotationZ) ? 0 : 1));
    int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (rec.kinematic) {
        // Bullet marks a body with mass 0 as static, so the kinematic flag is set afterwards, from
        // the flags saved above.
        b.setMassProps(0, btVector3(0, 0, 0));
        b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.setLinearVelocity(btVector3(0, 0, 0));
        b.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        const glm::vec3& it = rec.inertia;
        // A custom inertia counts only when all three parts are finite and above zero. One bad
        // part discards the whole vector.
        if (Finite(it) && it.x > 0 && it.y > 0 && it.z > 0)
            inertia = ToBt(it);
        else if (rec.hasShapes)
            rec.compound->calculateLocalInertia(rec.mass, inertia);
        else
            inertia = btVector3(0.1f, 0.1f, 0.1f) * rec.mass;  // a ball half a metre across
        b.setMassProps(rec.mass, inertia);
        b.setCollisionFlags(flags);
    }
    // The mass call stores the inertia in the body's own axes. The world-space tensor the solver
    // uses is worked out here from that and the current rotation.
    b.updateInertiaTensor();
    // Bullet multiplies a velocity by (1 - damping) to the power of the step time, so a rate per
    // second has to be converted. A drag of 1 gives 1 - e^-1, about 0.632, which leaves about
    // 0.368 of the speed after one second.
    auto damping = [](float perSecond) {
        if (!std::isfinite(perSecond) || perSecond <= 0) return 0.0f;
        return std::clamp(1.0f - std::exp(-perSecond), 0.0f, 1.0f);
    };
    b.setDamping(damping(rec.drag), damping(rec.angularDrag));
    if (rec.useGravity) {
        b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(rec.kinematic ? btVector3(0, 0, 0) : worldGravity);
    } else {
        // The flag stops Bullet from giving the body the world's gravity when it is added or when
        // gravity changes; the zero below removes what it already has.
        b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
    }
}

}  // namespace

// Starts with default mass and the placeholder shape, then applies the cached settings, enters the
// world, collects the colliders below the object and builds the compound in the final SyncBody.
void PhysicsWorld::AddBody(Rigidbody* rb) {
    if (rb->record_) return;
    auto* rec = new PhysicsBodyRecord();
    rec->role = PhysicsRole::Body;
    // Points at itself, so PairAllowed can read a body's state through the same field on either
    // side of a pair.
    rec->attached = rec;
    rec->rb = rb;
    rec->life = rb->Life();
    rec->layer = SafeLayer(rb->gameObject()->layer());
    rec->compound = std::make_unique<btCompoundShape>(false);
    rec->placeholder = std::make_unique<btSphereShape>(0.05f);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, rec->placeholder.get(), btVector3(0.1f, 0.1f, 0.1f));
    rec->rigid = std::make_unique<btRigidBody>(info);
    rec->rigid->setUserPointer(static_cast<PhysicsObjectTag*>(rec));
    rec->rigid->setSleepingThresholds(0, 0);
    Transform* t = rb->transform();
    btTransform tr = MakeTransform(t->position(), t->rotation());
    rec->rigid->setWorldTransform(tr);
    // Bullet works out a kinematic body's velocity from the interpolation pose to the world pose.
    // Setting both alike makes it start at rest.
    rec->rigid->setInterpolationWorldTransform(tr);
    rec->writtenVersion = t->version();
    rec->kinematic = rb->isKinematic;
    rec->useGravity = rb->useGravity;
    rec->mass = std::max(rb->mass, 0.001f);
    rec->drag = rb->drag;
    rec->angularDrag = rb->angularDrag;
    rec->constraints = rb->constraints;
    rec->inertia = rb->inertiaTensor;
    bodies_.push_back(rec);
    rb->world_ = this;
    rb->worldLife_ = life_;
    rb->record_ = rec;
    ApplyBodyParameters(*rec, impl_->world.getGravity());
    // RemoveBody saves the velocity in these fields, so a body taken out and added again, as on a
    // change of scene, keeps moving.
    if (!rec->kinematic) {
        rec->rigid->setLinearVelocity(ToBt(rb->velocity_));
        rec->rigid->setAngularVelocity(ToBt(rb->angularVelocity_));
    }
    RefilterBody(*rec);
    // Colliders below this body now belong to it.
    for (Collider* c : rb->gameObject()->GetComponentsInChildren<Collider>(true))
        if (c->record_ && c->world_ == this) {
            // The collider's own transform has not changed, so without this flag SyncCollider
            // would not look for a new body. A nearer Rigidbody still wins that search.
            c->record_->attachDirty = true;
            SyncCollider(*c->record_);
        }
    SyncBody(*rec);
}

// Joints let go of the rigid body first, then the velocity is saved, the colliders are detached
// and the body leaves Bullet. Colliders are synced only after the Rigidbody's record pointer is
// null, so FindBodyFor cannot return the body being removed.
void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    PhysicsBodyRecord* rec = rb->record_;
    if (!rec) return;
    for (PhysicsJointRecord* j : joints_)
        if (j->own == rec || j->other == rec) DropConstraint(*j);
    if (rec->life->alive && !rec->kinematic) {
        rb->velocity_ = ToGlm(rec->rigid->getLinearVelocity());
        rb->angularVelocity_ = ToGlm(rec->rigid->getAngularVelocity());
    }
    // A copy, because DetachFromBody takes entries out of the original list and the colliders are
    // needed again after the record is deleted.
    std::vector<PhysicsColliderRecord*> freed = rec->colliders;
    for (PhysicsColliderRecord* c : freed) DetachFromBody(*c);
    if (rec->inWorld) impl_->world.removeRigidBody(rec->rigid.get());
    SwapRemove(bodies_, rec);
    rb->record_ = nullptr;
    delete rec;
    // Its colliders fall back to a body further up, or become static.
    for (PhysicsColliderRecord* c : freed) {
        c->attachDirty = true;
        SyncCollider(*c);
    }
}

void PhysicsWorld::AddJoint(SpringJoint* j) {
    if (j->record_) return;
    auto* rec = new PhysicsJointRecord();
    rec->joint = j;
    rec->life = j->Life();
    joints_.push_back(rec);
    j->world_ = this;
    j->worldLife_ = life_;
    j->record_ = rec;
    // A joint whose bodies are not registered yet simply stays without a constraint, and later
    // syncs try again.
    SyncJoint(*rec);
}

void PhysicsWorld::RemoveJoint(SpringJoint* j) {
    PhysicsJointRecord* rec = j->record_;
    if (!rec) return;
    DropConstraint(*rec);
    SwapRemove(joints_, rec);
    j->record_ = nullptr;
    delete rec;
}

// Null for a body that is unregistered or belongs to another world, so one world never drives or
// links the bodies of another.
PhysicsBodyRecord* PhysicsWorld::RecordOf(const Rigidbody* rb) const {
    return rb && rb->record_ && rb->world_ == this ? rb->record_ : nullptr;
}

// Starts at the collider's own object and walks up. A Rigidbody without a record in this world is
// passed over and the search goes on to its parents.
PhysicsBodyRecord* PhysicsWorld::FindBodyFor(Collider* c) const {
    for (Transform* t = c->transform(); t; t = t->parent())
        if (PhysicsBodyRecord* r = RecordOf(t->gameObject()->GetComponent<Rigidbody>())) return r;
    return nullptr;
}

// Syncs this one collider first, so a new parent or a new body since the last step already shows
// in the answer.
Rigidbody* PhysicsWorld::AttachedBody(const Collider* c) {
    PhysicsColliderRecord* rec = c->record_;
    if (!rec) return nullptr;
    SyncCollider(*rec);
    return rec->attached ? rec->attached->rb : nullptr;
}

bool PhysicsWorld::JointLinked(const SpringJoint* j) const { return j->record_ && j->record_->constraint; }

// ---- body state ----------------------------------------------------------------------------

glm::vec3 PhysicsWorld::BodyVelocity(const Rigidbody* rb) const {
    // Without a record here, the value kept in the Rigidbody is returned.
    PhysicsBodyRecord* rec = RecordOf(rb);
    return rec ? ToGlm(rec->rigid->getLinearVelocity()) : rb->velocity_;
}

glm::vec3 PhysicsWorld::BodyAngularVelocity(const Rigidbody* rb) const {
    PhysicsBodyRecord* rec = RecordOf(rb);
    return rec ? ToGlm(rec->rigid->getAngularVelocity()) : rb->angularVelocity_;
}

void PhysicsWorld::SetBodyVelocity(Rigidbody* rb, const glm::vec3& v) {
    PhysicsBodyRecord* rec = RecordOf(rb);
    if (!rec || rec->kinematic) return;
    // The factor is 0 on frozen axes: with Y frozen, a velocity of (1, 2, 3) becomes (1, 0, 3).
    rec->rigid->setLinearVelocity(ToBt(v) * rec->rigid->getLinearFactor());
    rec->rigid->activate(true);
}

void PhysicsWorld::SetBodyAngularVelocity(Rigidbody* rb, const glm::vec3& w) {
    PhysicsBodyRecord* rec = RecordOf(rb);
    if (!rec || rec->kinematic) return;
    rec->rigid->setAngularVelocity(ToBt(w) * rec->rigid->getAngularFactor());
    rec->rigid->activate(true);
}

// Forces and torques are gathered by Bullet and act over the next step; impulses and velocity
// changes act at once. Kinematic bodies, unregistered bodies and non-finite vectors are ignored.
void PhysicsWorld::ApplyForce(Rigidbody* rb, const glm::vec3& f, int mode, bool torque) {
    PhysicsBodyRecord* rec = RecordOf(rb);
    if (!rec || rec->kinematic || !Finite(f)) return;
    btRigidBody& b = *rec->rigid;
    b.activate(true);
    const btVector3 v = ToBt(f);
    switch (static_cast<ForceMode>(mode)) {
        case ForceMode::Force:
            if (torque)
                b.applyTorque(v);
            else
                b.applyCentralForce(v);
            break;
        case ForceMode::Acceleration:
            // Bullet's torque always depends on inertia, so an angular acceleration is applied
            // directly as the speed gained in one fixed step: 10 rad/s² over 0.02 s adds 0.2
            // rad/s.
            if (torque)
                b.setAngularVelocity(b.getAngularVelocity() + v * b.getAngularFactor() * Time::kFixedDeltaTime);
            else
                b.applyCentralForce(v * rec->mass);
            break;
        case ForceMode::Impulse:
            if (torque)
                b.applyTorqueImpulse(v);
            else
                b.applyCentralImpulse(v);
            break;
        case ForceMode::VelocityChange:
            if (torque)
                b.setAngularVelocity(b.getAngularVelocity() + v * b.getAngularFactor());
            else
                b.setLinearVelocity(b.getLinearVelocity() + v * b.getLinearFactor());
            break;
    }
}

// ---- keeping Bullet in step with the components --------------------------------------------

void PhysicsWorld::DetachFromBody(PhysicsColliderRecord& rec) {
    PhysicsBodyRecord* body = rec.attached;
    if (!body) return;
    // The child is taken out at once and not at the next rebuild, because the caller may free the
    // shape right after this.
    if (rec.inCompound) {
        body->compound->removeChildShape(rec.shape.get());
        rec.inCompound = false;
    }
    SwapRemove(body->colliders, &rec);
    body->compoundDirty = true;
    rec.attached = nullptr;
}

// Takes the object out of Bullet and adds it again, which makes the pair filter judge it anew. The
// entries in pairs_ are not touched, so an overlap that is still there at the next step continues
// with Stay and does not send a second Enter.
void PhysicsWorld::Refilter(PhysicsColliderRecord& rec) {
    btDiscreteDynamicsWorld& w = impl_->world;
    if (rec.inWorld) {
        w.removeCollisionObject(&rec.object);
        rec.inWorld = false;
    }
    int flags = rec.object.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                                    btCollisionObject::CF_KINEMATIC_OBJECT |
                                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
    switch (rec.role) {
        case PhysicsRole::Static:
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            break;
        case PhysicsRole::Trigger:
            // No contact response means overlaps are found without any push. A trigger carried by
            // a body counts as kinematic, a free one as static.
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE |
                     (rec.attached ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
            break;
        case PhysicsRole::Proxy:
        case PhysicsRole::Body:
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT;
            break;
    }
    rec.object.setCollisionFlags(flags);
    // Static objects sleep (their bounds are refreshed when they move); the others stay awake
    // so every pair with a moving side is tested each step.
    rec.object.forceActivationState(rec.attached ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    if (!rec.shape || !Finite(rec.object.getWorldTransform().getOrigin())) return;
    // Group and mask of -1 have every bit set, leaving the choice of pairs to PairFilter and the
    // query callbacks.
    w.addCollisionObject(&rec.object, -1, -1);
    rec.inWorld = true;
}

// The body's counterpart of Refilter, needed when its layer, its kinematic state or hasShapes
// changes, since PairAllowed reads all three.
void PhysicsWorld::RefilterBody(PhysicsBodyRecord& rec) {
    btDiscreteDynamicsWorld& w = impl_->world;
    if (rec.inWorld) w.removeRigidBody(rec.rigid.get());
    w.addRigidBody(rec.rigid.get(), -1, -1);
    rec.rigid->forceActivationState(DISABLE_DEACTIVATION);
    // Adding a body may hand it the world's gravity, so the zero is set after it.
    if (!rec.useGravity || rec.kinematic) rec.rigid->setGravity(btVector3(0, 0, 0));
    rec.inWorld = true;
}

// Finds what changed and does the least that covers it: a new shape, a new pose, or leaving and
// rejoining the world. Attachment and trigger flag come first because the role follows from them,
// and the pose comes last because the relative pose needs the role and the body. An attached body
// is only marked dirty here; SyncBody does the rebuild.
void PhysicsWorld::SyncCollider(PhysicsColliderRecord& rec) {
    Collider* c = rec.collider;
    Transform* t = c->transform();
    GameObject* go = c->gameObject();
    bool refilter = !rec.synced, rebuild = !rec.synced, pose = !rec.synced;

    const std::uint64_t v = t->version();
    // Pose, scale and parents are read again only when this number differs, so it has to change
    // when an ancestor moves as well.
    if (!rec.synced || v != rec.version) {
        rec.version = v;
        pose = true;
        // A new parent chain may bring the collider under another body.
        std::size_t i = 0;
        bool same = true;
        for (const Transform* p = t->parent(); p; p = p->parent(), ++i)
            if (i >= rec.ancestors.size() || rec.ancestors[i] != p) {
                same = false;
                break;
            }
        // The loop leaves i at the number of matching parents. If the old chain had three and the
        // new one has the first two of them, nothing differed on the way and only the length
        // tells.
        if (!same || i != rec.ancestors.size()) {
            rec.ancestors.clear();
            for (const Transform* p = t->parent(); p; p = p->parent()) rec.ancestors.push_back(p);
            rec.attachDirty = true;
        }
        glm::vec3 s = t->lossyScale();
        if (s != rec.scale) rec.scale = s;
    }
    if (rec.attachDirty) {
        rec.attachDirty = false;
        PhysicsBodyRecord* body = FindBodyFor(c);
        if (body != rec.attached) {
            DetachFromBody(rec);
            if (body) {
                body->colliders.push_back(&rec);
                body->compoundDirty = true;
            }
            rec.attached = body;
            // The pose is needed too, because the relative pose is now measured against another
            // body.
            refilter = pose = true;
        }
    }
    if (c->isTrigger != rec.isTrigger) {
        rec.isTrigger = c->isTrigger;
        // Triggers are not part of the compound, so switching the flag adds or removes a child.
        if (rec.attached) rec.attached->compoundDirty = true;
    }
    if (c->center != rec.center) {
        rec.center = c->center;
        pose = true;
    }
    const int layer = SafeLayer(go->layer());
    if (layer != rec.layer) {
        rec.layer = layer;
        refilter = true;
    }
    // Raw values compared bit for bit: a NaN size counts as unchanged, a sign flip as changed.
    const Collider::Shape desc = c->ScaledShape(rec.scale);
    if (std::memcmp(&desc, &rec.shapeDesc, sizeof desc) != 0) rebuild = true;
    if (rebuild) {
        std::string problem = c->ShapeProblem();
        // Logged only when the text is new, so a collider that is resized again and again does not
        // repeat the same warning.
        if (!problem.empty() && problem != rec.problem)
            Log::Warning("{0} on {1}: {2}", c->TypeName().empty() ? "Collider" : c->TypeName(), t->Path(), problem);
        rec.problem = problem;
        rec.shapeDesc = desc;
        // The old shape is freed a few lines below, and the compound would be left pointing at it.
        if (rec.inCompound) {
            rec.attached->compound->removeChildShape(rec.shape.get());
            rec.inCompound = false;
        }
        if (rec.attached) rec.attached->compoundDirty = true;
        std::unique_ptr<btCollisionShape> shape = MakeShape(Collider::Clean(desc));
        // The object gets the new shape before the move below frees the old one, so it never
        // points at freed memory.
        rec.object.setCollisionShape(shape.get());
        rec.shape = std::move(shape);
        // Pairs keep collision data made for the old shape; dropping it makes Bullet create it
        // anew. When a refilter follows, leaving the world does the same.
        if (rec.inWorld && !refilter)
            impl_->world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
                rec.object.getBroadphaseHandle(), &impl_->dispatcher);
        pose = true;
    }
    const PhysicsRole role =
        rec.isTrigger ? PhysicsRole::Trigger : (rec.attached ? PhysicsRole::Proxy : PhysicsRole::Static);
    if (role != rec.role) {
        rec.role = role;
        refilter = true;
    }
    if (pose) {
        glm::vec3 p = t->TransformPoint(rec.center);
        glm::quat q = t->rotation();
        if (Finite(p) && Finite(q)) {
            btTransform tr = MakeTransform(p, q);
            rec.object.setWorldTransform(tr);
            rec.object.setInterpolationWorldTransform(tr);
            if (rec.attached && rec.role == PhysicsRole::Proxy) {
                Transform* bt = rec.attached->rb->transform();
                // Brings the pose into the body's frame. For a body turned 90 degrees about Y, a
                // collider one unit away along world -Z has the relative position (1, 0, 0).
                glm::quat inv = glm::inverse(bt->rotation());
                glm::vec3 rp = inv * (p - bt->position());
                glm::quat rq = inv * q;
                // A collider moving along with its body keeps the same relative pose, so ordinary
                // motion causes no rebuild and the tolerances absorb rounding. The dot product is
                // taken without its sign because q and -q are the same rotation.
                if (!rec.inCompound || glm::any(glm::greaterThan(glm::abs(rp - rec.relPosition), glm::vec3(1e-4f))) ||
                    std::abs(glm::dot(rq, rec.relRotation)) < 1.0f - 1e-6f)
                    rec.attached->compoundDirty = true;
            }
        } else {
            refilter = true;  // left out of the world until its pose is usable again
        }
    }
    rec.synced = true;
    // Rejoining the world computes fresh bounds, so the separate bounds update is needed only
    // without a refilter.
    if (refilter)
        Refilter(rec);
    else if (pose && rec.inWorld)
        impl_->world.updateSingleAabb(&rec.object);
}

// Empties the compound and fills it again with the non-trigger shapes, each placed relative to the
// body. The body's origin remains its centre of mass for Bullet, however the shapes are spread.
void PhysicsWorld::RebuildCompound(PhysicsBodyRecord& rec) {
    btCompoundShape& cs = *rec.compound;
    for (PhysicsColliderRecord* c : rec.colliders)
        if (c->inCompound) {
            cs.removeChildShape(c->shape.get());
            c->inCompound = false;
        }
    while (cs.getNumChildShapes() > 0) cs.removeChildShapeByIndex(cs.getNumChildShapes() - 1);
    Transform* bt = rec.rb->transform();
    const glm::quat inv = glm::inverse(bt->rotation());
    const glm::vec3 bp = bt->position();
    for (PhysicsColliderRecord* c : rec.colliders) {
        // The role comes from SyncCollider, which is why colliders have to be synced before their
        // body.
        if (c->role != PhysicsRole::Proxy || !c->shape) continue;
        Transform* ct = c->collider->transform();
        glm::vec3 p = ct->TransformPoint(c->center);
        glm::quat q = ct->rotation();
        if (!Finite(p) || !Finite(q)) continue;
        // Kept so SyncCollider can tell a real shift from motion together with the body.
        c->relPosition = inv * (p - bp);
        c->relRotation = glm::normalize(inv * q);
        cs.addChildShape(MakeTransform(c->relPosition, c->relRotation), c->shape.get());
        c->inCompound = true;
    }
    const bool has = cs.getNumChildShapes() > 0;
    rec.rigid->setCollisionShape(has ? static_cast<btCollisionShape*>(&cs) : rec.placeholder.get());
    ApplyBodyParameters(rec, impl_->world.getGravity());
    // PairAllowed reads hasShapes, so a body gaining its first shape or losing its last must
    // rejoin the world. Otherwise clearing the cached contacts and refreshing the bounds is
    // enough.
    if (has != rec.hasShapes) {
        rec.hasShapes = has;
        RefilterBody(rec);
    } else if (rec.inWorld) {
        impl_->world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
            rec.rigid->getBroadphaseHandle(), &impl_->dispatcher);
        impl_->world.updateSingleAabb(rec.rigid.get());
    }
    rec.compoundDirty = false;
}

// Settings come first, then the compound, then the pose. Rejoining the world comes last, so the
// body is added with all of them in place.
void PhysicsWorld::SyncBody(PhysicsBodyRecord& rec) {
    Rigidbody* rb = rec.rb;
    Transform* t = rb->transform();
    bool refilter = false, params = false;
    const int layer = SafeLayer(rb->gameObject()->layer());
    if (layer != rec.layer) {
        rec.layer = layer;
        refilter = true;
    }
    if (rb->isKinematic != rec.kinematic) {
        rec.kinematic = rb->isKinematic;
        refilter = params = true;
    }
    float mass = rb->mass;
    // A mass of 0 would make the body immovable for Bullet. The corrected value goes into the
    // record only and the Rigidbody's field keeps what was set. The warning comes once per bad
    // spell, since a good mass resets the flag.
    if (!std::isfinite(mass) || mass < 0.001f) {
        if (!rec.massWarned)
            Log::Warning("Rigidbody on {0}: mass must be at least 0.001; using 0.001.", t->Path());
        rec.massWarned = true;
        mass = 0.001f;
    } else {
        rec.massWarned = false;
    }
    if (mass != rec.mass || rb->useGravity != rec.useGravity || rb->drag != rec.drag ||
        rb->angularDrag != rec.angularDrag || rb->constraints != rec.constraints || rb->inertiaTensor != rec.inertia) {
        rec.mass = mass;
        rec.useGravity = rb->useGravity;
        rec.drag = rb->drag;
        rec.angularDrag = rb->angularDrag;
        rec.constraints = rb->constraints;
        rec.inertia = rb->inertiaTensor;
        params = true;
    }
    if (rec.compoundDirty)
        RebuildCompound(rec);  // applies the parameters too
    else if (params)
        ApplyBodyParameters(rec, impl_->world.getGravity());

    const std::uint64_t v = t->version();
    if (v != rec.writtenVersion) {
        glm::vec3 p = t->position();
        glm::quat q = t->rotation();
        if (Finite(p) && Finite(q)) {
            btTransform tr = MakeTransform(p, q);
            btRigidBody& b = *rec.rigid;
            if (rec.kinematic) {
                // The step works out the body's velocity from where it was to here.
                if ((b.getInterpolationWorldTransform().getOrigin() - tr.getOrigin()).length() > kTeleportDistance)
                    b.setInterpolationWorldTransform(tr);
                // The interpolation pose stays behind on purpose: a move of 0.1 units over a step
                // of 0.02 s becomes 5 units per second, with which the body pushes what it
                // touches.
                b.setWorldTransform(tr);
            } else {
                // A dynamic body moved by code jumps. Setting both poses keeps the jump from being
                // seen as motion, and its own velocity stays as it was.
                b.setWorldTransform(tr);
                b.setInterpolationWorldTransform(tr);
                b.activate(true);
            }
            if (rec.inWorld) impl_->world.updateSingleAabb(&b);
        }
        // Stored even when the pose was not finite, so that pose is not tried again until the
        // transform changes.
        rec.writtenVersion = v;
    }
    if (refilter) RefilterBody(rec);
}

void PhysicsWorld::DropConstraint(PhysicsJointRecord& rec) {
    if (rec.constraint) {
        // Bullet holds a raw pointer to the constraint, so it must be removed before it is freed.
        impl_->world.removeConstraint(rec.constraint.get());
        rec.constraint.reset();
    }
    rec.own = rec.other = nullptr;
    rec.connected = nullptr;
}

// Decides whether the joint can be linked, drops a constraint that no longer fits, builds a
// missing one and then applies changed settings. The record stays while unlinked, so a later sync
// can link it again.
void PhysicsWorld::SyncJoint(PhysicsJointRecord& rec) {
    SpringJoint* j = rec.joint;
    Rigidbody* ownRb = j->GetComponent<Rigidbody>();
    PhysicsBodyRecord* own = RecordOf(ownRb);
    Rigidbody* conn = j->connectedBody.Get();
    PhysicsBodyRecord* other = conn ? RecordOf(conn) : nullptr;
    if (!ownRb && !rec.warnedNoBody) {
        Log::Warning("SpringJoint on {0} needs a Rigidbody on the same object.", j->transform()->Path());
        rec.warnedNoBody = true;
    }
    // A connected body that has been destroyed leaves the joint unlinked (not tied to the world).
    const bool wanted = own && (!conn || other) && own != other && !j->connectedBody.IsDangling();
    // Bullet fixes the two bodies when a constraint is made, so a change of either end needs a new
    // one.
    if (rec.constraint && (!wanted || own != rec.own || other != rec.other || conn != rec.connected))
        DropConstraint(rec);
    if (!wanted) return;

    if (!rec.constraint) {
        Transform* bt = ownRb->transform();
        const glm::vec3 bp = bt->position();
        const glm::quat bq = bt->rotation();
        const glm::vec3 worldAnchor = bt->TransformPoint(j->anchor);
        if (!Finite(worldAnchor) || !Finite(bp) || !Finite(bq)) return;
        // Bullet's bodies have no scale. The anchor goes to world space with the scale and comes
        // back through position and rotation alone: at scale 2, unrotated, an anchor of (0, 1, 0)
        // becomes (0, 2, 0).
        btTransform frameB = MakeTransform(glm::inverse(bq) * (worldAnchor - bp), glm::quat(1, 0, 0, 0));
        btTransform frameA;
        btRigidBody* bodyA = nullptr;
        if (conn) {
            Transform* at = conn->transform();
            // Picks the point on the connected body that lies at the anchor right now, so the
            // joint starts without stretch. The result is written to the component.
            if (j->autoConfigureConnectedAnchor) j->connectedAnchor = at->InverseTransformPoint(worldAnchor);
            const glm::quat aq = at->rotation();
            const glm::vec3 ap = at->position();
            glm::vec3 local = glm::inverse(aq) * (at->TransformPoint(j->connectedAnchor) - ap);
            // Uses this body's rotation as seen from the connected one, so all angles are zero in
            // the pose held at linking. That pose is what the angular springs pull back to.
            frameA = MakeTransform(local, glm::inverse(aq) * bq);
            bodyA = other->rigid.get();
        } else {
            if (j->autoConfigureConnectedAnchor) j->connectedAnchor = worldAnchor;
            frameA = MakeTransform(j->connectedAnchor, bq);
            // Without a connected body the other end is Bullet's fixed body, whose local space is
            // world space.
            bodyA = &btTypedConstraint::getFixedBody();
        }
        if (!Finite(frameA.getOrigin())) return;
        rec.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*bodyA, *own->rigid, frameA, frameB, RO_XYZ);
        rec.own = own;
        rec.other = other;
        rec.connected = conn;
        rec.spring = -1;  // apply every parameter below
        // Bullet's argument switches collisions off, hence the negation. It is read only here, so
        // a later change of enableCollision counts from the next time the joint is linked.
        impl_->world.addConstraint(rec.constraint.get(), !j->enableCollision);
    }

    // Negative and non-finite settings count as 0, which means no spring, no damping or no limit.
    auto value = [](float f) { return std::isfinite(f) && f > 0 ? f : 0.0f; };
    const float spring = value(j->spring), damper = value(j->damper);
    const float angularSpring = value(j->angularSpring), angularDamper = value(j->angularDamper);
    const float linearLimit = value(j->linearLimit), angularLimit = std::min(value(j->angularLimit), 180.0f);
    if (spring == rec.spring && damper == rec.damper && angularSpring == rec.angularSpring &&
        angularDamper == rec.angularDamper && linearLimit == rec.linearLimit && angularLimit == rec.angularLimit)
        return;
    rec.spring = spring;
    rec.damper = damper;
    rec.angularSpring = angularSpring;
    rec.angularDamper = angularDamper;
    rec.linearLimit = linearLimit;
    rec.angularLimit = angularLimit;
    btGeneric6DofSpring2Constraint& c = *rec.constraint;
    // Axes 0 to 2 are the linear ones and 3 to 5 the angular ones.
    for (int i = 0; i < 6; ++i) {
        const bool angular = i >= 3;
        const float k = angular ? angularSpring : spring;
        const float d = angular ? angularDamper : damper;
        // Bullet would quietly soften stiff springs on light bodies; a tower needs them as set.
        c.enableSpring(i, k > 0 || d > 0);
        c.setStiffness(i, k, false);
        c.setDamping(i, d, false);
        c.setEquilibriumPoint(i, 0);
        if (!angular) {
            if (linearLimit > 0)
                c.setLimit(i, -linearLimit, linearLimit);
            else
                c.setLimit(i, 1, -1);  // lower above upper: free
        } else {
            float a = angularLimit;
            // X-Y-Z angles lose a direction when the middle one reaches 90 degrees, so it stops
            // short of that. An angular limit of 120 gives 120 on axes 3 and 5 but 85 on axis 4.
            if (i == 4) a = std::min(a, 85.0f);  // the middle axis of X-Y-Z angles
            // A limit of 0 leaves the axis free, as for the linear axes; it does not lock it.
            if (a > 0)
                c.setLimit(i, -glm::radians(a), glm::radians(a));
            else
                c.setLimit(i, 1, -1);
        }
    }
}

void PhysicsWorld::Sync(bool forStep) {
    // Bullet still holds pairs chosen with the old matrix, so every object leaves and rejoins the
    // world once.
    if (layerVersion_ != LayerMatrixVersion()) {
        layerVersion_ = LayerMatrixVersion();
        for (PhysicsColliderRecord* c : colliders_)
            if (c->synced) Refilter(*c);
        for (PhysicsBodyRecord* b : bodies_) RefilterBody(*b);
    }
    // Move targets are used up only by a real step, so a query between steps leaves them waiting.
    // They change the transform, and SyncBody then treats that like any other move, which gives
    // kinematic bodies their velocity.
    if (forStep)
        for (PhysicsBodyRecord* b : bodies_) {
            Rigidbody* rb = b->rb;
            if (rb->hasMovePosition_) rb->transform()->SetPosition(rb->movePosition_);
            if (rb->hasMoveRotation_) rb->transform()->SetRotation(rb->moveRotation_);
            rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
        }
    // Objects that went to another scene are skipped in all three loops; the next FixedStep hands
    // them over to that scene's world.
    for (PhysicsColliderRecord* c : colliders_)
        if (c->collider->gameObject()->scene() == &scene_) SyncCollider(*c);
    for (PhysicsBodyRecord* b : bodies_)
        if (b->rb->gameObject()->scene() == &scene_) SyncBody(*b);
    for (PhysicsJointRecord* j : joints_)
        if (j->joint->gameObject()->scene() == &scene_) SyncJoint(*j);
}

void PhysicsWorld::SyncTransforms() { Sync(false); }

// Components are gathered first because removing them changes the record lists and can run Exit
// callbacks. Those callbacks may destroy others in the lists, so each reference is checked again
// before use.
void PhysicsWorld::MoveObjectsToTheirScenes() {
    std::vector<Ref<Collider>> colliders;
    std::vector<Ref<Rigidbody>> bodies;
    std::vector<Ref<SpringJoint>> joints;
    for (PhysicsColliderRecord* c : colliders_)
        if (c->collider->gameObject()->scene() != &scene_) colliders.emplace_back(c->collider);
    for (PhysicsBodyRecord* b : bodies_)
        if (b->rb->gameObject()->scene() != &scene_) bodies.emplace_back(b->rb);
    for (PhysicsJointRecord* j : joints_)
        if (j->joint->gameObject()->scene() != &scene_) joints.emplace_back(j->joint);
    if (colliders.empty() && bodies.empty() && joints.empty()) return;
    // Joints leave before the bodies they refer to, and bodies before their colliders.
    for (auto& j : joints)
        if (j) RemoveJoint(j.Get());
    for (auto& b : bodies)
        if (b) RemoveBody(b.Get());
    for (auto& c : colliders)
        if (c) RemoveCollider(c.Get());
    // Asked again at the moment of adding, since an Exit callback may have disabled or destroyed
    // the component meanwhile.
    auto join = [](Component* c) -> PhysicsWorld* {
        return c && c->isActiveAndEnabled() && c->scene() ? &c->scene()->System<PhysicsWorld>() : nullptr;
    };
    // Bodies join first so that colliders find them at once, and joints last because they need
    // both of their bodies.
    for (auto& b : bodies)
        if (PhysicsWorld* w = join(b.Get())) w->AddBody(b.Get());
    for (auto& c : colliders)
        if (PhysicsWorld* w = join(c.Get())) w->AddCollider(c.Get());
    for (auto& j : joints)
        if (PhysicsWorld* w = join(j.Get())) w->AddJoint(j.Get());
}

// ---- the step ------------------------------------------------------------------------------

void PhysicsWorld::FixedStep() {
    // Another step would append to the event list while DispatchEvents is still walking through
    // it.
    if (dispatching_) {
        Log::Warning("PhysicsWorld: a step was asked for from inside a trigger callback; ignored.");
        return;
    }
    MoveObjectsToTheirScenes();
    Sync(true);
    impl_->dispatcher.overlaps.clear();
    // With 0 substeps Bullet takes one step of exactly the given time and does not gather leftover
    // time or interpolate.
    impl_->world.stepSimulation(Time::kFixedDeltaTime, 0, Time::kFixedDeltaTime);
    // Raised before the events are collected, so pairs seen in this step can be told from those
    // last seen in the previous one.
    ++steps_;
    WriteBack();
    CollectTriggerEvents();
    DispatchEvents();
}

void PhysicsWorld::WriteBack() {
    for (PhysicsBodyRecord* b : bodies_) {
        if (b->kinematic || !b->inWorld) continue;
        btRigidBody& body = *b->rigid;
        Transform* t = b->rb->transform();
        const btTransform& tr = body.getWorldTransform();
        // The transform still has the pose from before the step, so the body goes back there
        // without speed. Nothing is written to the transform in this case.
        if (!Finite(tr.getOrigin()) || !Finite(body.getLinearVelocity())) {
            Log::Warning("Rigidbody on {0} left the simulation's range; it is put back at rest.", t->Path());
            btTransform back = MakeTransform(t->position(), t->rotation());
            body.setWorldTransform(back);
            body.setInterpolationWorldTransform(back);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            continue;
        }
        t->SetPositionAndRotation(ToGlm(tr.getOrigin()), glm::normalize(ToGlm(tr.getRotation())));
        // Read after the write, so the next SyncBody does not mistake the simulation's own result
        // for a move by code.
        b->writtenVersion = t->version();
    }
}

// Compares this step's overlaps with pairs_. A new pair gives Enter, a known one Stay, and one not
// seen in this step gives Exit and leaves the table. The entry is made here, but its entered flags
// are set only when the Enter is delivered.
void PhysicsWorld::CollectTriggerEvents() {
    auto& current = impl_->current;
    current.clear();
    for (auto [a, b] : impl_->dispatcher.overlaps) {
        // The lower id comes first, so a pair has one key whichever way Bullet lists it: ids 9 and
        // 4 become (4, 9).
        if (a->id > b->id) std::swap(a, b);
        current.push_back({PairKey{a->id, b->id}, {a, b}});
    }
    std::sort(current.begin(), current.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    // Sorting has put equal keys side by side. A repeated key left in would send Stay twice in one
    // step.
    current.erase(std::unique(current.begin(), current.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
                  current.end());

    auto bodyObject = [](const PhysicsColliderRecord* r) -> GameObject* {
        return r && r->attached ? r->attached->rb->gameObject() : nullptr;
    };
    std::vector<TriggerEvent> enters, stays;
    for (auto& [key, recs] : current) {
        auto it = pairs_.find(key);
        if (it == pairs_.end()) {
            PairState st;
            st.a = recs.first->collider;
            st.b = recs.second->collider;
            st.seenStep = steps_;
            pairs_.emplace(key, std::move(st));
            enters.push_back({EventKind::Enter, key, recs.first->collider, recs.second->collider,
                              bodyObject(recs.first), bodyObject(recs.second)});
        } else {
            it->second.seenStep = steps_;
            // Stay is sent only once at least one side has heard Enter.
            if (it->second.enteredA || it->second.enteredB)
                stays.push_back({EventKind::Stay, key, recs.first->collider, recs.second->collider,
                                 bodyObject(recs.first), bodyObject(recs.second)});
        }
    }
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.seenStep != steps_) {
            if (it->second.enteredA || it->second.enteredB) {
                Collider* a = it->second.a.Get();
                Collider* b = it->second.b.Get();
                // The entered flags are copied into the event because the pair's entry is erased
                // right after; they decide which sides hear the Exit.
                events_.push_back({EventKind::Exit, it->first, it->second.a, it->second.b,
                                   bodyObject(a ? a->record_ : nullptr), bodyObject(b ? b->record_ : nullptr),
                                   it->second.enteredA, it->second.enteredB});
            }
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
    // The Exits are already in the list, so appending these two groups gives the order Exit,
    // Enter, Stay.
    events_.insert(events_.end(), enters.begin(), enters.end());
    events_.insert(events_.end(), stays.begin(), stays.end());
}

void PhysicsWorld::DispatchEvents() {
    if (dispatching_) return;
    if (!CallbacksAllowed()) {
        events_.clear();
        return;
    }
    dispatching_ = true;
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const TriggerEvent& e = events_[i];
        // A collider destroyed by an earlier callback ends the event here.
        if (!e.a || !e.b) continue;
        // An Exit's pair has already left the table, so it must be handled before the lookup
        // below, which would drop it.
        if (e.kind == EventKind::Exit) {
            DeliverExit(e);
            continue;
        }
        // Enter and Stay go to each side in turn while the pair lasts: a callback on the
        // first side may end it (the Exit then goes only to sides that heard Enter).
        auto it = pairs_.find(e.key);
        // The pair was ended by an earlier callback, which has already led to any Exit that was
        // due.
        if (it == pairs_.end()) continue;
        const bool enter = e.kind == EventKind::Enter;
        // Set before the call. If the callback disables a collider, RemoveCollider then sends this
        // side its Exit, while the second side, which has heard nothing yet, gets none.
        if (enter) it->second.enteredA = true;
        const bool toB = enter || it->second.enteredB;
        if (enter || it->second.enteredA) Deliver(e.kind, e.a.Get(), e.aBody.Get(), e.b.Get());
        // The callback may have erased the entry, which makes the old iterator invalid, so the
        // pair is looked up again.
        it = pairs_.find(e.key);
        if (it == pairs_.end() || !e.a || !e.b || !toB) continue;
        if (enter) it->second.enteredB = true;
        Deliver(e.kind, e.b.Get(), e.bBody.Get(), e.a.Get());
    }
    events_.clear();
    dispatching_ = false;
}

// Both colliders are checked again for the second side, since the first side's callback may have
// destroyed either one.
void PhysicsWorld::DeliverExit(const TriggerEvent& e) {
    if (e.toA && e.a && e.b) Deliver(EventKind::Exit, e.a.Get(), e.aBody.Get(), e.b.Get());
    if (e.toB && e.a && e.b) Deliver(EventKind::Exit, e.b.Get(), e.bBody.Get(), e.a.Get());
}

void PhysicsWorld::Deliver(EventKind kind, Collider* self, GameObject* selfBody, Collider* other) {
    // Callbacks may disable colliders, which delivers their Exits from inside this loop: each
    // nesting depth has its own list.
    if (deliverDepth_ == receiverLists_.size()) receiverLists_.emplace_back();
    std::vector<Ref<Component>>& receivers = receiverLists_[deliverDepth_++];
    receivers.clear();
    GameObject* go = self->gameObject();
    // The receivers are listed before the first call, so callbacks can add or remove components
    // without disturbing the loop. A component added meanwhile does not hear this event.
    for (const auto& c : go->components()) receivers.emplace_back(c.get());
    if (selfBody && selfBody != go)
        for (const auto& c : selfBody->components()) receivers.emplace_back(c.get());
    for (std::size_t i = 0; i < receivers.size(); ++i) {
        // The argument must still exist for each call; once a receiver destroys it, the rest are
        // not told.
        if (!other->IsAlive()) break;
        Component* c = receivers[i].Get();
        // Checked just before each call, because an earlier receiver may have destroyed or
        // disabled this one.
        if (!c || !c->isActiveAndEnabled() || c->gameObject()->isDestroying()) continue;
        switch (kind) {
            case EventKind::Enter:
                c->OnTriggerEnter(other);
                break;
            case EventKind::Stay:
                c->OnTriggerStay(other);
                break;
            case EventKind::Exit:
                c->OnTriggerExit(other);
                break;
        }
    }
    receivers.clear();
    --deliverDepth_;
}

// ---- queries -------------------------------------------------------------------------------

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit* hit,
                           std::uint32_t layerMask, bool includeTriggers) {
    // An infinite distance passes this test and is shortened below; NaN, zero and negative
    // distances hit nothing.
    if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance) || maxDistance <= 0) return false;
    const float len = glm::length(direction);
    if (len < 1e-8f) return false;
    // Scaled to length 1 so maxDistance is in world units: direction (0, 0, 5) with distance 10
    // reaches 10 units, not 50.
    const glm::vec3 dir = direction / len;
    const float dist = std::isinf(maxDistance) ? kInfiniteRay : maxDistance;
    SyncTransforms();
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);
    RayCallback cb(from, to, layerMask, includeTriggers);
    cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    // The query filter refuses bodies and untagged objects, so what was hit belongs to a collider
    // record and the cast holds.
    const auto* rec = static_cast<const PhysicsColliderRecord*>(TagOf(cb.m_collisionObject));
    if (hit) {
        // The fraction runs from 0 to 1 along the ray: 0.25 on an infinite ray, cast 1000 long, is
        // a distance of 250.
        hit->distance = cb.m_closestHitFraction * dist;
        hit->point = origin + dir * hit->distance;
        glm::vec3 n = ToGlm(cb.m_hitNormalWorld);
        float nl = glm::length(n);
        // A normal too short to scale to length 1 is replaced by the direction back along the ray.
        hit->normal = nl > 1e-8f ? n / nl : -dir;
        hit->collider = rec->collider;
        hit->rigidbody = rec->attached ? rec->attached->rb : nullptr;
    }
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, std::uint32_t layerMask,
                                                   bool includeTriggers) {
    std::vector<Collider*> out;
    if (!Finite(center) || !std::isfinite(radius) || radius < 0) {
        Log::Warning("OverlapSphere: the centre and radius must be finite and the radius not negative.");
        return out;
    }
    SyncTransforms();
    // A radius of 0 is allowed and becomes 0.001, so the query acts as a test of a point.
    btSphereShape sphere(std::max(radius, kMinSize));
    // The probe is never added to the world; Bullet only compares it with the objects there, so it
    // can live on the stack.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(MakeTransform(center, glm::quat(1, 0, 0, 0)));
    OverlapCallback cb(&probe, layerMask, includeTriggers);
    impl_->world.contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(), [](auto* x, auto* y) { return x->id < y->id; });
    // The sort by id has put repeats of one record next to each other, so each collider is
    // returned once.
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    out.reserve(cb.found.size());
    for (const PhysicsColliderRecord* r : cb.found) out.push_back(r->collider);
    return out;
}
