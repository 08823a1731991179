#pragma once
// A list of listeners raised together. Raising works on a copy of the list, so a listener
// may add or remove listeners (itself included) while it is called; a listener removed
// during a raise that has not been called yet is skipped.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using EventToken = std::uint64_t;

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    EventToken Add(Fn fn) {
        EventToken t = ++next_;
        entries_.push_back(std::make_shared<Entry>(Entry{t, std::move(fn), true}));
        return t;
    }
    void Remove(EventToken t) {
        for (auto& e : entries_)
            if (e->token == t) e->live = false;
        std::erase_if(entries_, [t](const std::shared_ptr<Entry>& e) { return e->token == t; });
    }
    void RemoveAll() {
        for (auto& e : entries_) e->live = false;
        entries_.clear();
    }
    std::size_t Count() const { return entries_.size(); }

    void Invoke(Args... args) const {
        auto copy = entries_;
        for (const auto& e : copy)
            if (e->live) e->fn(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Entry {
        EventToken token;
        Fn fn;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    EventToken next_ = 0;
};
