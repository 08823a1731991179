#pragma once
// What the game's subsystems tell the run's watchdog about the places they hand out and the
// steps they wait on. A subsystem adds one reporter; the watchdog calls every reporter every
// couple of seconds with a sink and keeps the times itself:
//   Place(key, kind, name, at, held)  a place handed out to one character at a time (a rack
//                                     spot, a machine, a chair, a counter, a queue place) and
//                                     whether it is held now;
//   Holds(key, who)                   an active character holds that place: call it only for
//                                     characters that are active and on their job. A place
//                                     held with no such claim is held by nobody active;
//   Waiting(key, what, at)            a step (a routine's, a lesson's) is waiting now; the same
//                                     key and text reported in a row count as one wait.
// Keys are the addresses of the places and steps; several reporters may name the same key.
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "util/Event.h"

namespace WatchReport {

class Sink {
public:
    virtual ~Sink() = default;
    virtual void Place(const void* key, const std::string& kind, const std::string& name, const glm::vec3& at,
                       bool held) = 0;
    virtual void Holds(const void* key, const std::string& who) = 0;
    virtual void Waiting(const void* key, const std::string& what, const glm::vec3& at) = 0;
};

using Reporter = std::function<void(Sink&)>;

EventToken Add(Reporter reporter);
void Remove(EventToken token);
// Calls every reporter, in the order they were added.
void Collect(Sink& sink);

}  // namespace WatchReport
