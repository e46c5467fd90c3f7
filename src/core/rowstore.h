#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

#include "core/textchunks.h"
#include "core/textindex.h"

namespace tallowin {

// A row's cells by column: the first holds the row's text, or in a two-cell row the shared text
// (a result's source path); the second holds a two-cell row's own text, its sub-item (the
// extracted text of a result).
inline constexpr int kFirstColumn = 0;
inline constexpr int kSubItemColumn = 1;

// The rows of a list in report view, kept compactly: each row's own text as bytes (see
// utf8text.h) packed into large chunks, 16 bytes of bookkeeping a row, and the first column
// of two-column rows (the source path of a result) kept once in a table of distinct texts
// that rows refer to. A QString is made only when a row's text is asked for.
//
// A row is either one cell (its own text) or two: the first taken from the table of
// distinct texts, the second (the sub-item) its own text. The extracted text of a result
// row is always the row's own text. Positions are 0-based; row counts stay below 2^31.
class RowStore final {
public:
    RowStore() = default;
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    qsizetype size() const { return m_size; }

    void appendRow(QStringView text);
    void appendRow(QStringView text, QStringView subItem);
    // A result row (two cells with `path`) unless `unique` is set and an equal extracted
    // text is present; answers whether it was appended. The bytes of the second form must be
    // UTF-8 (invalid bytes are read as QString::fromUtf8 reads them).
    bool appendResult(QStringView text, const QString* path, bool unique);
    bool appendResultUtf8(QByteArrayView utf8, const QString* path, bool unique);

    void setText(qsizetype row, QStringView text);  // the first cell
    void setChecked(qsizetype row, bool checked);
    // Removes `count` rows from `first`, or the rows at ascending positions; the others
    // keep their order, texts and check marks. Call releaseUnusedBytes() afterwards.
    void removeRange(qsizetype first, qsizetype count);
    void removeRows(const std::vector<qsizetype>& ascending);
    // Puts the rows in a new order: row i becomes the row that was at order[i]. `order` holds
    // every position once.
    void permute(const std::vector<qsizetype>& order);
    // Packs the texts again once removals have left enough of them unused; answers whether
    // it gave memory back.
    bool releaseUnusedBytes();
    // Forgets every row and gives the memory back.
    void clear();

    bool isChecked(qsizetype row) const { return record(row).meta & kChecked; }
    bool hasSubItem(qsizetype row) const { return record(row).meta & kTwoCells; }

    // Column 0 is the first cell, 1 the sub-item (empty without one).
    QString cellText(qsizetype row, int column) const;
    QString resultText(qsizetype row) const { return ownText(row); }
    // The cell's text decoded into `buffer` (its storage reused); valid until the buffer
    // or the store changes.
    QStringView cellTextInto(qsizetype row, int column, QString& buffer) const;
    // The cell's length in UTF-16 units, without making its text.
    qsizetype cellLength(qsizetype row, int column) const;
    // The cell's text as UTF-8, exactly the bytes of cellText(row, column).toUtf8(); valid
    // until the store changes.
    QByteArrayView cellUtf8(qsizetype row, int column) const;
    // Whether the cell's text holds a lone surrogate, which its UTF-8 shows as '?'.
    bool cellHasLoneSurrogates(qsizetype row, int column) const;
    QByteArrayView resultUtf8(qsizetype row) const { return ownUtf8(row); }

    // Exact, case-sensitive tests answered from an index in O(1).
    bool containsText(QStringView text) const;        // the first cells
    bool containsResultText(QStringView text) const;  // the extracted texts
    bool containsResultUtf8(QByteArrayView utf8) const;

    // Memory held for the rows (chunks, bookkeeping, distinct texts), without the indexes;
    // answered without going over them.
    qsizetype bytesHeld() const;
    qsizetype indexBytes() const;

private:
    struct Record {
        std::uint64_t place;  // the place in the chunks; the length's upper bits above it
        std::uint32_t lengthLow;
        std::uint32_t meta;  // id of the first cell's text, flags
    };
    struct SharedText {
        QString text;
        QByteArray form;  // byte form, the index key
        QByteArray utf8;  // as toUtf8 gives it (the same bytes unless lone surrogates)
        std::uint64_t hash = 0;
    };
    struct Key {
        QByteArrayView bytes;
        std::uint64_t hash;
    };

    static constexpr std::uint32_t kTextIdMask = (1u << 28) - 1;
    static constexpr std::uint32_t kChecked = 1u << 28;
    static constexpr std::uint32_t kTwoCells = 1u << 29;
    static constexpr std::uint32_t kAscii = 1u << 30;
    static constexpr std::uint32_t kLoneSurrogates = 1u << 31;

    const Record& record(qsizetype row) const;
    Record& record(qsizetype row);
    QByteArrayView ownBytes(const Record& r) const;
    QByteArrayView ownBytes(qsizetype row) const { return ownBytes(record(row)); }
    QString ownText(qsizetype row) const;
    QByteArrayView ownUtf8(qsizetype row) const;
    QByteArrayView ownUtf8(const Record& r) const;
    static QByteArrayView BytesIn(const TextChunks& chunks, const Record& r);
    // The bytes a row takes in its chunk.
    static std::size_t StoredSizeIn(const TextChunks& chunks, const Record& r);
    bool containsResultForm(QByteArrayView form) const;
    static qsizetype SharedBytes(const SharedText& shared);
    const SharedText& sharedText(const Record& r) const { return m_shared[r.meta & kTextIdMask]; }

    Key firstCellKey(qsizetype row) const;
    Key resultKey(qsizetype row) const;

    // Stores the byte form (and, with lone surrogates, the toUtf8 bytes after it).
    Record placeBytes(QByteArrayView form, std::uint32_t flags);
    void pushRecord(const Record& r);
    bool appendOwnForm(QByteArrayView form, std::uint32_t flags, const QString* path, bool unique);
    std::uint32_t shareText(QStringView text);
    void indexLastRow();
    void dropIndexes();
    void ensureTextIndex() const;
    void ensureResultIndex() const;
    std::uint32_t encode(QStringView text) const;  // into m_scratch; answers the flags
    void releaseScratch() const;
    void freeUnusedBlocks();

    TextChunks m_chunks;
    std::vector<Record*> m_blocks;
    qsizetype m_size = 0;
    std::size_t m_liveBytes = 0;
    std::size_t m_deadBytes = 0;

    std::vector<SharedText> m_shared;
    QHash<QString, std::uint32_t> m_sharedIds;
    qsizetype m_sharedBytes = 0;
    std::uint32_t m_lastSharedId = 0;
    bool m_hasLastShared = false;

    mutable TextIndex m_textIndex;
    mutable TextIndex m_resultIndex;
    mutable bool m_textIndexValid = false;
    mutable bool m_resultIndexValid = false;
    mutable QByteArray m_scratch;
};

}  // namespace tallowin
