#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <vector>

namespace tallowin {

// A fast 64-bit hash of bytes (not for adversarial use: collisions only cost time, since
// every hit is confirmed by comparing the texts).
std::uint64_t HashBytes(const void* data, std::size_t size);
inline std::uint64_t HashBytes(QByteArrayView bytes) {
    return HashBytes(bytes.data(), std::size_t(bytes.size()));
}

// A set of texts kept as row positions of a list: it stores no copies of the texts, only
// part of a hash and a row per distinct text (8 bytes a slot), and asks the list whether a
// row holds the text to confirm a hit. Rows are below 2^32 - 1.
class TextIndex {
public:
    using TextOfRow = std::function<QStringView(qsizetype row)>;

    void clear();
    qsizetype size() const { return m_count; }
    qsizetype bytesHeld() const { return qsizetype(m_slots.capacity()) * qsizetype(sizeof(Slot)); }

    // The row holding an equal text, or -1; `equalsRow(row)` tells whether a row holds it.
    template <class EqualsRow>
    qsizetype find(std::uint64_t hash, EqualsRow&& equalsRow) const {
        if (m_slots.empty()) {
            return -1;
        }
        const std::uint32_t key = KeyOf(hash);
        for (std::size_t i = key & mask();; i = (i + 1) & mask()) {
            const Slot& slot = m_slots[i];
            if (slot.rowPlusOne == 0) {
                return -1;
            }
            if (slot.key == key && equalsRow(qsizetype(slot.rowPlusOne - 1))) {
                return qsizetype(slot.rowPlusOne - 1);
            }
        }
    }

    // Records `row` as holding the text unless an equal text is already recorded; answers
    // whether it was recorded.
    template <class EqualsRow>
    bool insert(std::uint64_t hash, qsizetype row, EqualsRow&& equalsRow) {
        if ((m_count + 1) * 10 > qsizetype(m_slots.size()) * 7) {
            grow();
        }
        const std::uint32_t key = KeyOf(hash);
        for (std::size_t i = key & mask();; i = (i + 1) & mask()) {
            Slot& slot = m_slots[i];
            if (slot.rowPlusOne == 0) {
                slot = {key, std::uint32_t(row + 1)};
                ++m_count;
                return true;
            }
            if (slot.key == key && equalsRow(qsizetype(slot.rowPlusOne - 1))) {
                return false;
            }
        }
    }

    // Forgets the entry of the text, if `row` is the row recorded for it.
    template <class EqualsRow>
    void erase(std::uint64_t hash, qsizetype row, EqualsRow&& equalsRow) {
        if (m_slots.empty()) {
            return;
        }
        const std::uint32_t key = KeyOf(hash);
        for (std::size_t i = key & mask();; i = (i + 1) & mask()) {
            const Slot& slot = m_slots[i];
            if (slot.rowPlusOne == 0) {
                return;
            }
            if (slot.key == key && equalsRow(qsizetype(slot.rowPlusOne - 1))) {
                if (qsizetype(slot.rowPlusOne - 1) == row) {
                    eraseSlot(i);
                }
                return;
            }
        }
    }

    // The same for UTF-16 texts, `textOf` giving a row's text.
    qsizetype find(QStringView text, std::uint64_t hash, const TextOfRow& textOf) const {
        return find(hash, [&](qsizetype r) { return textOf(r) == text; });
    }
    bool insert(QStringView text, std::uint64_t hash, qsizetype row, const TextOfRow& textOf) {
        return insert(hash, row, [&](qsizetype r) { return textOf(r) == text; });
    }
    void erase(QStringView text, std::uint64_t hash, qsizetype row, const TextOfRow& textOf) {
        erase(hash, row, [&](qsizetype r) { return textOf(r) == text; });
    }

private:
    // The lower half of the hash: it picks the home slot and filters the texts compared.
    struct Slot {
        std::uint32_t key = 0;
        std::uint32_t rowPlusOne = 0;  // 0: empty
    };
    static std::uint32_t KeyOf(std::uint64_t hash) { return std::uint32_t(hash); }
    std::size_t mask() const { return m_slots.size() - 1; }
    void grow();
    void eraseSlot(std::size_t i);

    std::vector<Slot> m_slots;
    qsizetype m_count = 0;
};

}  // namespace tallowin
