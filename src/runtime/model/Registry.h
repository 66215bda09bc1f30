#pragma once
// Registry: the scene's name -> entry map.
//
// Entries are looked up by name through a hash index, and iterated in the
// order they were added. That order is the "registry order" everything relies
// on: drawing within a layer, picking, the Scene assets tree and the project
// file's lines. Insertion order keeps it deterministic across runs, so a level
// saved, loaded and saved again produces the same file.
//
// Entries never move in memory while they exist (they live in a std::list), so
// items may hold plain pointers into the asset registry. Looking a name up with
// operator[] creates an empty entry when it is absent, as a std::map does.
#include <list>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

template <typename T>
class Registry {
public:
    using Entry = std::pair<std::string, T>; // first: the name (do not change it directly; use rename)
    using iterator = typename std::list<Entry>::iterator;
    using const_iterator = typename std::list<Entry>::const_iterator;

    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The entry of that name, created (default-constructed, appended) when absent.
    T& operator[](const std::string& name) {
        auto found = index.find(name);
        if (found != index.end())
            return found->second->second;
        entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple());
        ++revision_;
        auto last = std::prev(entries.end());
        index.emplace(name, last);
        return last->second;
    }

    // Checked lookup: throws std::out_of_range when absent (callers check with contains first).
    T& at(const std::string& name) {
        auto found = index.find(name);
        if (found == index.end())
            throw std::out_of_range("registry has no entry " + name);
        return found->second->second;
    }

    T* find(const std::string& name) {
        auto found = index.find(name);
        return found == index.end() ? nullptr : &found->second->second;
    }
    const T* find(const std::string& name) const {
        auto found = index.find(name);
        return found == index.end() ? nullptr : &found->second->second;
    }
    bool contains(const std::string& name) const { return index.count(name) != 0; }

    // Removes the entry; pointers to it become invalid. Returns whether it existed.
    bool erase(const std::string& name) {
        auto found = index.find(name);
        if (found == index.end())
            return false;
        entries.erase(found->second);
        index.erase(found);
        ++revision_;
        return true;
    }

    // Gives an entry a new name, keeping its place in the order and its address.
    // Refused (false) when `from` is absent or `to` is already taken.
    bool rename(const std::string& from, const std::string& to) {
        auto found = index.find(from);
        if (found == index.end() || index.count(to) != 0)
            return false;
        if (from == to)
            return true;
        auto it = found->second;
        index.erase(found);
        it->first = to;
        index.emplace(to, it);
        return true;
    }

    // Place of entry `name` in the registry order (0 first), or size() when absent.
    std::size_t position(const std::string& name) const {
        auto found = index.find(name);
        if (found == index.end())
            return entries.size();
        std::size_t at = 0;
        for (auto it = entries.begin(); it != found->second; ++it)
            ++at;
        return at;
    }

    // Moves entry `name` to place `at` of the order (the end when `at` is past
    // it), keeping its address. Used to put back an entry that was erased.
    void moveTo(const std::string& name, std::size_t at) {
        auto found = index.find(name);
        if (found == index.end())
            return;
        auto target = entries.begin();
        for (std::size_t i = 0; i < at && target != entries.end(); ++i)
            ++target;
        if (target == found->second)
            return;
        entries.splice(target, entries, found->second);
        ++revision_;
    }

    // Name of the entry at that address, or nullptr when no entry lives there.
    const std::string* nameOf(const T* value) const {
        if (!value)
            return nullptr;
        for (const Entry& e : entries)
            if (&e.second == value)
                return &e.first;
        return nullptr;
    }

    void clear() {
        index.clear();
        entries.clear();
        ++revision_;
    }
    // Changes whenever an entry is added or removed or the order changes:
    // lists kept beside the registry (the draw order) are made again then.
    unsigned long long revision() const { return revision_; }

    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }

private:
    std::list<Entry> entries;
    std::unordered_map<std::string, iterator> index;
    unsigned long long revision_ = 0;
};
