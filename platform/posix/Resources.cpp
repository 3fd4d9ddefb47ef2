/*
 * Keeps a process-wide list of named byte blocks that are registered at run time and looked up by
 * name. Registration and lookup both take the same mutex, so they can happen from any thread.
 * Neither names nor bytes are copied: the registry keeps views, so the registered storage must
 * outlive every lookup.
 */
#include "platform/Resources.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct Resource {
    std::string_view name;
    std::span<const std::uint8_t> bytes;
};

struct Registry {
    std::mutex mutex;
    std::vector<Resource> resources;  // guarded by mutex
};

Registry& TheRegistry() {
    // A function-local static is built on first use, so registration works even during other
    // objects' static initialization.
    static Registry registry;
    return registry;
}

// Compares names ignoring case for ASCII letters only; other bytes must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::optional<std::span<const std::uint8_t>> FindResource(std::string_view name) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // Linear search; with two resources of the same name, the one registered first is found.
    for (const Resource& resource : registry.resources) {
        if (SameName(resource.name, name)) return resource.bytes;
    }
    return std::nullopt;
}

namespace detail {

void RegisterResource(std::string_view name, const std::uint8_t* begin, const std::uint8_t* end) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.resources.push_back({name, {begin, end}});
}

}  // namespace detail

}  // namespace platform
