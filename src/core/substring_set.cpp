#include "core/substring_set.h"

#include <algorithm>
#include <deque>

SubstringSet::SubstringSet(const std::vector<QString> &needles) : needle_count_(needles.size())
{
    // Trie.
    struct Building
    {
        std::vector<std::pair<char16_t, std::uint32_t>> next;
        std::vector<std::uint32_t> ids;
    };
    std::vector<Building> trie(1);
    for (std::uint32_t id = 0; id < needles.size(); ++id) {
        const QString &n = needles[id];
        if (n.isEmpty()) {
            empty_needles_.push_back(id);
            continue;
        }
        std::uint32_t node = 0;
        for (QChar qc : n) {
            const char16_t c = qc.unicode();
            auto &next = trie[node].next;
            auto it = std::find_if(next.begin(), next.end(), [c](const auto &p) { return p.first == c; });
            if (it == next.end()) {
                trie.push_back({});
                trie[node].next.emplace_back(c, static_cast<std::uint32_t>(trie.size() - 1));
                node = static_cast<std::uint32_t>(trie.size() - 1);
            } else {
                node = it->second;
            }
        }
        trie[node].ids.push_back(id);
    }
    nodes_.resize(trie.size());
    for (std::size_t i = 0; i < trie.size(); ++i) {
        nodes_[i].next = std::move(trie[i].next);
        std::sort(nodes_[i].next.begin(), nodes_[i].next.end());
        nodes_[i].out_first = static_cast<std::uint32_t>(outputs_.size());
        nodes_[i].out_count = static_cast<std::uint32_t>(trie[i].ids.size());
        outputs_.insert(outputs_.end(), trie[i].ids.begin(), trie[i].ids.end());
    }
    // Failure and dictionary links, breadth first.
    std::deque<std::uint32_t> queue;
    for (const auto &[c, n] : nodes_[0].next) {
        nodes_[n].fail = 0;
        queue.push_back(n);
    }
    while (!queue.empty()) {
        const std::uint32_t u = queue.front();
        queue.pop_front();
        for (const auto &[c, v] : nodes_[u].next) {
            std::uint32_t f = nodes_[u].fail;
            std::uint32_t target = 0;
            while (true) {
                const std::uint32_t t = child(f, c);
                if (t) {
                    target = t;
                    break;
                }
                if (f == 0)
                    break;
                f = nodes_[f].fail;
            }
            nodes_[v].fail = target == v ? 0 : target;
            const Node &fn = nodes_[nodes_[v].fail];
            nodes_[v].dict_link = fn.out_count ? nodes_[v].fail : fn.dict_link;
            queue.push_back(v);
        }
    }
}

std::uint32_t SubstringSet::child(std::uint32_t node, char16_t c) const
{
    const auto &next = nodes_[node].next;
    if (next.size() <= 8) {
        for (const auto &p : next)
            if (p.first == c)
                return p.second;
        return 0;
    }
    auto it = std::lower_bound(next.begin(), next.end(), c, [](const auto &p, char16_t v) { return p.first < v; });
    return it != next.end() && it->first == c ? it->second : 0;
}

void SubstringSet::find_all(QStringView text, std::vector<std::uint8_t> &found) const
{
    found.assign(needle_count_, 0);
    for (std::uint32_t id : empty_needles_)
        found[id] = 1;
    if (nodes_.empty())
        return;
    std::uint32_t node = 0;
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        while (true) {
            const std::uint32_t t = child(node, c);
            if (t) {
                node = t;
                break;
            }
            if (node == 0)
                break;
            node = nodes_[node].fail;
        }
        for (std::uint32_t n = node; n; n = nodes_[n].dict_link) {
            const Node &nd = nodes_[n];
            for (std::uint32_t k = 0; k < nd.out_count; ++k)
                found[outputs_[nd.out_first + k]] = 1;
            if (!nd.dict_link)
                break;
        }
    }
}
