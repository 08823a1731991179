/*
 * Issues ids counting up from 1 and ends each object's life token.
 */
#include "scene/Object.h"

namespace {
std::uint64_t g_nextId = 1;
}

Object::Object() : life_(std::make_shared<LifeToken>()), id_(g_nextId++) {}

Object::~Object() { life_->alive = false; }
