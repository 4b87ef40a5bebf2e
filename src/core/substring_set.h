#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// A fixed set of needles searched in one pass over a text (Aho–Corasick over
// UTF-16 code units). Immutable after construction; safe to share.
class SubstringSet
{
public:
    SubstringSet() = default;
    explicit SubstringSet(const std::vector<QString> &needles);

    std::size_t size() const { return needle_count_; }
    // found[i] becomes 1 when needle i occurs in `text` (an empty needle
    // always occurs). `found` is resized to size() and cleared first.
    void find_all(QStringView text, std::vector<std::uint8_t> &found) const;

private:
    struct Node
    {
        std::vector<std::pair<char16_t, std::uint32_t>> next; // sorted by code unit
        std::uint32_t fail = 0;
        std::uint32_t out_first = 0; // range in outputs_: this node's own needles...
        std::uint32_t out_count = 0;
        std::uint32_t dict_link = 0; // ...then those of the nearest suffix node with needles (0: none)
    };
    std::uint32_t child(std::uint32_t node, char16_t c) const;

    std::vector<Node> nodes_;
    std::vector<std::uint32_t> outputs_;
    std::vector<std::uint32_t> empty_needles_;
    std::size_t needle_count_ = 0;
};
