#pragma once

#include <QStringView>
#include <cstdint>
#include <functional>
#include <vector>

namespace tallowin {

// A fast 64-bit hash of UTF-16 text (not for adversarial use: collisions only cost time,
// since every hit is confirmed by comparing the texts).
std::uint64_t HashText(QStringView text);

// A set of texts kept as row positions of a list: it stores no copies of the texts, only a
// hash and a row per distinct text, and asks the list for a row's text to confirm a hit.
class TextIndex {
public:
    using TextOfRow = std::function<QStringView(qsizetype row)>;

    void clear();
    qsizetype size() const { return m_count; }

    // The row holding an equal text, or -1.
    qsizetype find(QStringView text, std::uint64_t hash, const TextOfRow& textOf) const;
    // Records `row` as holding `text` unless an equal text is already recorded; answers
    // whether it was recorded.
    bool insert(QStringView text, std::uint64_t hash, qsizetype row, const TextOfRow& textOf);

    // Forgets the entry of `row` for `text`, if that row is the one recorded.
    void erase(QStringView text, std::uint64_t hash, qsizetype row, const TextOfRow& textOf);

private:
    struct Slot {
        std::uint64_t hash = 0;
        qsizetype row = -1;  // -1: empty
    };
    void grow();

    std::vector<Slot> m_slots;
    qsizetype m_count = 0;
};

}  // namespace tallowin
