#pragma once

#include "core/timeline_entry.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// Today's timeline as the statistics carry it: a list of entries that never
// changes once made, shared by every copy, optionally followed by one more
// entry of its own (the running session's). Copying it costs two reference
// counts whatever the length of the day, so the once-a-second statistics and
// the queued signal that carries them copy no entry.
//
// It reads like a vector of entries (size, empty, [], at, front, back,
// begin/end, range-for) and converts to one. It is changed only as a whole:
// assigning a vector, push_back and clear make a list of its own and never
// change what another copy shows; push_back copies the list, so a long list
// is built as a vector and assigned.
class SharedTimeline
{
public:
    using value_type = TimelineEntry;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using const_reference = const TimelineEntry &;
    using reference = const_reference;
    using List = std::vector<TimelineEntry>;

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = TimelineEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = const TimelineEntry *;
        using reference = const TimelineEntry &;

        const_iterator() = default;
        reference operator*() const { return (*owner_)[index_]; }
        pointer operator->() const { return &(*owner_)[index_]; }
        reference operator[](difference_type n) const { return (*owner_)[index_ + static_cast<size_type>(n)]; }
        const_iterator &operator++() { ++index_; return *this; }
        const_iterator operator++(int) { const_iterator old = *this; ++index_; return old; }
        const_iterator &operator--() { --index_; return *this; }
        const_iterator operator--(int) { const_iterator old = *this; --index_; return old; }
        const_iterator &operator+=(difference_type n) { index_ += static_cast<size_type>(n); return *this; }
        const_iterator &operator-=(difference_type n) { index_ -= static_cast<size_type>(n); return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator &a, const const_iterator &b)
        {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.index_ == b.index_; }
        friend auto operator<=>(const const_iterator &a, const const_iterator &b) { return a.index_ <=> b.index_; }

    private:
        friend class SharedTimeline;
        const_iterator(const SharedTimeline *owner, size_type index) : owner_(owner), index_(index) {}
        const SharedTimeline *owner_ = nullptr;
        size_type index_ = 0;
    };
    using iterator = const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    using reverse_iterator = const_reverse_iterator;

    SharedTimeline() = default;
    SharedTimeline(List entries) { assign(std::move(entries)); }
    SharedTimeline(std::initializer_list<TimelineEntry> entries) { assign(List(entries)); }
    // `entries` (shared, not copied), then `last` when given.
    explicit SharedTimeline(std::shared_ptr<const List> entries, std::shared_ptr<const TimelineEntry> last = nullptr)
        : entries_(std::move(entries)), last_(std::move(last))
    {
        if (entries_ && entries_->empty())
            entries_.reset();
    }

    SharedTimeline &operator=(List entries)
    {
        assign(std::move(entries));
        return *this;
    }
    SharedTimeline &operator=(std::initializer_list<TimelineEntry> entries)
    {
        assign(List(entries));
        return *this;
    }

    size_type size() const { return shared_size() + (last_ ? 1 : 0); }
    bool empty() const { return size() == 0; }
    const TimelineEntry &operator[](size_type i) const
    {
        const size_type shared = shared_size();
        return i < shared ? (*entries_)[i] : *last_;
    }
    const TimelineEntry &at(size_type i) const
    {
        if (i >= size())
            throw std::out_of_range("SharedTimeline::at");
        return (*this)[i];
    }
    const TimelineEntry &front() const { return (*this)[0]; }
    const TimelineEntry &back() const { return last_ ? *last_ : entries_->back(); }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    // A list of its own: the entries so far, then `entry`.
    void push_back(TimelineEntry entry)
    {
        List entries = to_vector();
        entries.push_back(std::move(entry));
        assign(std::move(entries));
    }
    void clear()
    {
        entries_.reset();
        last_.reset();
    }

    List to_vector() const
    {
        List entries;
        entries.reserve(size());
        if (entries_)
            entries.insert(entries.end(), entries_->begin(), entries_->end());
        if (last_)
            entries.push_back(*last_);
        return entries;
    }
    operator List() const { return to_vector(); }

    // The shared part and the entry after it, as made (none when absent).
    const std::shared_ptr<const List> &shared_entries() const { return entries_; }
    const std::shared_ptr<const TimelineEntry> &last_entry() const { return last_; }
    // Both lists are made of the very same parts (what one shows, the other
    // shows too); false says nothing about their contents.
    bool same_parts(const SharedTimeline &other) const
    {
        return entries_ == other.entries_ && last_ == other.last_;
    }

private:
    size_type shared_size() const { return entries_ ? entries_->size() : 0; }
    void assign(List entries)
    {
        last_.reset();
        if (entries.empty())
            entries_.reset();
        else
            entries_ = std::make_shared<const List>(std::move(entries));
    }

    std::shared_ptr<const List> entries_; // null when empty
    std::shared_ptr<const TimelineEntry> last_;
};
