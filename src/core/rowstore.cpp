/*
 * Keeps list rows compactly. Each row's own text is encoded into a byte form in m_scratch, copied
 * into TextChunks by placeBytes, and described by a 16-byte Record held in page blocks of 65536
 * records. A two-cell row stores an id into a table of distinct SharedText entries for its first
 * cell. Text, length and UTF-8 are decoded from the bytes only when asked for. Two hash indexes,
 * one over first cells and one over own texts, are built lazily and updated on append only while
 * valid. Edits, removals and reorders drop them, and removals only count dead bytes until
 * releaseUnusedBytes repacks the chunks.
 */
#include "core/rowstore.h"

#include <cstring>

#include "core/failure.h"
#include "core/largememory.h"
#include "core/utf8text.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// The length's bits above 32 sit above the place bits of Record::place, and the place takes the
// bits below them.
constexpr int kLengthShift = TextChunks::kPlaceBits;
constexpr std::uint64_t kPlaceMask = (std::uint64_t(1) << kLengthShift) - 1;
// Removals repack the texts once they leave more than this unused, and more than half as
// much as is in use.
constexpr std::size_t kRepackAbove = std::size_t(1) << 20;

// Row r lives in block r >> 16 at slot r & 0xFFFF; for example, row 70000 is block 1, slot 4464.
constexpr int kBlockBits = 16;
constexpr qsizetype kBlockRecords = qsizetype(1) << kBlockBits;
constexpr qsizetype kMaxRows = 0x7FFFFFFE;
// Scratch buffers up to this capacity are kept for reuse by the next encode.
constexpr qsizetype kLargeScratch = 1 << 20;

// How many lone surrogates a byte form holds (each is three bytes ED A0..BF xx).
qsizetype LoneSurrogateCount(QByteArrayView form) {
    qsizetype count = 0;
    // `i + 2 < size` ensures a whole three-byte sequence is there; after a match the two bytes
    // that follow are skipped so they are not tested again.
    for (qsizetype i = 0; i + 2 < form.size(); ++i) {
        if (static_cast<unsigned char>(form[i]) == 0xED &&
            static_cast<unsigned char>(form[i + 1]) >= 0xA0) {
            ++count;
            i += 2;
        }
    }
    return count;
}

}  // namespace

RowStore::~RowStore() {
    clear();
}

const RowStore::Record& RowStore::record(qsizetype row) const {
    return m_blocks[size_t(row >> kBlockBits)][row & (kBlockRecords - 1)];
}

RowStore::Record& RowStore::record(qsizetype row) {
    return m_blocks[size_t(row >> kBlockBits)][row & (kBlockRecords - 1)];
}

QByteArrayView RowStore::ownBytes(const Record& r) const {
    return BytesIn(m_chunks, r);
}

QByteArrayView RowStore::BytesIn(const TextChunks& chunks, const Record& r) {
    // Joins the low 32 bits from lengthLow with the high bits kept above kLengthShift in place.
    const std::size_t length = r.lengthLow | std::size_t(r.place >> kLengthShift) << 32;
    // An empty text never reserved chunk space, and its place is 0, so the chunks are not touched.
    if (length == 0) {
        return {};
    }
    return {chunks.at(r.place & kPlaceMask), qsizetype(length)};
}

QString RowStore::ownText(qsizetype row) const {
    const Record& r = record(row);
    const QByteArrayView bytes = ownBytes(r);
    // ASCII bytes give the same UTF-16 through Latin-1 as through UTF-8.
    if (r.meta & kAscii) {
        return QString::fromLatin1(bytes);
    }
    return r.meta & kLoneSurrogates ? DecodeByteForm(bytes) : TextOfUtf8(bytes);
}

std::size_t RowStore::StoredSizeIn(const TextChunks& chunks, const Record& r) {
    const QByteArrayView form = BytesIn(chunks, r);
    if (!(r.meta & kLoneSurrogates)) {
        return size_t(form.size());
    }
    // With lone surrogates, the chunk also holds the toUtf8 bytes, which are 2 bytes shorter per
    // surrogate. For example, a 5-byte form with one surrogate is followed by 3 UTF-8 bytes, and
    // 2*5 - 2*1 = 8.
    return size_t(2 * form.size() - 2 * LoneSurrogateCount(form));
}

QByteArrayView RowStore::ownUtf8(qsizetype row) const {
    return ownUtf8(record(row));
}

QByteArrayView RowStore::ownUtf8(const Record& r) const {
    const QByteArrayView form = ownBytes(r);
    if (!(r.meta & kLoneSurrogates)) {
        return form;
    }
    // The toUtf8 bytes follow the byte form; each lone surrogate is one byte there.
    return {form.data() + form.size(), form.size() - 2 * LoneSurrogateCount(form)};
}

QString RowStore::cellText(qsizetype row, int column) const {
    const Record& r = record(row);
    if (column == kFirstColumn) {
        // Column 0 is the shared text in a two-cell row and the row's own text otherwise. Column 1
        // has text only in a two-cell row.
        return r.meta & kTwoCells ? sharedText(r).text : ownText(row);
    }
    return column == kSubItemColumn && (r.meta & kTwoCells) ? ownText(row) : QString();
}

QStringView RowStore::cellTextInto(qsizetype row, int column, QString& buffer) const {
    const Record& r = record(row);
    if (column == kFirstColumn && (r.meta & kTwoCells)) {
        // The shared QString is returned as it is; `buffer` is used only for own texts.
        return sharedText(r).text;
    }
    if (column == kFirstColumn || (column == kSubItemColumn && (r.meta & kTwoCells))) {
        return DecodeByteFormInto(ownBytes(r), buffer);
    }
    return {};
}

qsizetype RowStore::cellLength(qsizetype row, int column) const {
    const Record& r = record(row);
    if (column == kFirstColumn && (r.meta & kTwoCells)) {
        return sharedText(r).text.size();
    }
    if (column == kFirstColumn || (column == kSubItemColumn && (r.meta & kTwoCells))) {
        const QByteArrayView bytes = ownBytes(r);
        // For ASCII, the byte count is already the UTF-16 length.
        return r.meta & kAscii ? bytes.size() : Utf16LengthOfByteForm(bytes);
    }
    return 0;
}

QByteArrayView RowStore::cellUtf8(qsizetype row, int column) const {
    const Record& r = record(row);
    if (column == kFirstColumn && (r.meta & kTwoCells)) {
        return sharedText(r).utf8;
    }
    if (column == kFirstColumn || (column == kSubItemColumn && (r.meta & kTwoCells))) {
        return ownUtf8(row);
    }
    return {};
}

bool RowStore::cellHasLoneSurrogates(qsizetype row, int column) const {
    const Record& r = record(row);
    if (column == kFirstColumn && (r.meta & kTwoCells)) {
        // A lone surrogate takes three bytes in the byte form and one in the UTF-8.
        const SharedText& shared = sharedText(r);
        return shared.form.size() != shared.utf8.size();
    }
    const bool ownText =
        column == kFirstColumn || (column == kSubItemColumn && (r.meta & kTwoCells));
    return ownText && (r.meta & kLoneSurrogates);
}

// A two-cell row is keyed by its shared form and the stored hash, so rows with the same path
// compare equal in the text index.
RowStore::Key RowStore::firstCellKey(qsizetype row) const {
    const Record& r = record(row);
    if (r.meta & kTwoCells) {
        const SharedText& shared = sharedText(r);
        return {shared.form, shared.hash};
    }
    return resultKey(row);
}

RowStore::Key RowStore::resultKey(qsizetype row) const {
    const QByteArrayView bytes = ownBytes(row);
    return {bytes, HashBytes(bytes)};
}

// Leaves the encoded bytes in m_scratch; the caller must use them before the next encode or
// releaseScratch.
std::uint32_t RowStore::encode(QStringView text) const {
    const ByteFormTraits traits = EncodeByteForm(text, m_scratch);
    return (traits.ascii ? kAscii : 0) | (traits.loneSurrogates ? kLoneSurrogates : 0);
}

void RowStore::releaseScratch() const {
    // Drops the buffer only after a text over 1 MiB; a smaller capacity is kept for the next text.
    if (m_scratch.capacity() > kLargeScratch) {
        m_scratch = QByteArray();
    }
}

RowStore::Record RowStore::placeBytes(QByteArrayView form, std::uint32_t flags) {
    QByteArray utf8;
    // The toUtf8 bytes are stored right after the form so that ownUtf8 can return a view without
    // converting.
    if (flags & kLoneSurrogates) {
        AppendUtf8OfByteForm(form, utf8);
    }
    const std::size_t total = std::size_t(form.size() + utf8.size());
    std::uint64_t place = 0;
    // An empty text reserves nothing and keeps place 0, which BytesIn never reads.
    if (total > 0) {
        char* d = m_chunks.reserve(total, place);
        std::memcpy(d, form.data(), size_t(form.size()));
        std::memcpy(d + form.size(), utf8.constData(), size_t(utf8.size()));
    }
    // m_liveBytes counts every byte placed since the last repack; removals add to m_deadBytes
    // without lowering it.
    m_liveBytes += total;
    const auto length = std::uint64_t(form.size());
    // Only the form's length is recorded: its low 32 bits in lengthLow and the rest shifted above
    // the place bits.
    return {place | (length >> 32) << kLengthShift, std::uint32_t(length), flags};
}

void RowStore::pushRecord(const Record& r) {
    if (m_size >= kMaxRows) {
        throw Failure(u"The results table cannot hold more rows"_s);
    }
    // A new block is needed once every slot of the existing ones is used. Reserving first means
    // push_back cannot throw after the pages are allocated.
    if (m_size == qsizetype(m_blocks.size()) * kBlockRecords) {
        m_blocks.reserve(m_blocks.size() + 1);
        m_blocks.push_back(
            static_cast<Record*>(AllocatePages(size_t(kBlockRecords) * sizeof(Record))));
    }
    // The size grows first so that record(m_size - 1) addresses the new slot.
    ++m_size;
    record(m_size - 1) = r;
}

std::uint32_t RowStore::shareText(QStringView text) {
    // Consecutive rows from the same path skip the hash lookup.
    if (m_hasLastShared && m_shared[m_lastSharedId].text == text) {
        return m_lastSharedId;
    }
    const QString key = text.toString();
    auto found = m_sharedIds.constFind(key);
    if (found == m_sharedIds.constEnd()) {
        // The id shares meta with the flag bits, so it must stay below kTextIdMask.
        if (m_shared.size() >= kTextIdMask) {
            throw Failure(u"The results table cannot hold more source files"_s);
        }
        SharedText shared;
        shared.text = key;
        const ByteFormTraits traits = EncodeByteForm(text, shared.form);
        // The UTF-8 equals the form unless the text holds lone surrogates.
        shared.utf8 = shared.form;
        if (traits.loneSurrogates) {
            shared.utf8.clear();
            AppendUtf8OfByteForm(shared.form, shared.utf8);
        }
        shared.hash = HashBytes(shared.form);
        const qsizetype sharedBytes = SharedBytes(shared);
        m_shared.push_back(std::move(shared));
        m_sharedBytes += sharedBytes;
        found = m_sharedIds.insert(key, std::uint32_t(m_shared.size() - 1));
    }
    m_lastSharedId = found.value();
    m_hasLastShared = true;
    return m_lastSharedId;
}

void RowStore::appendRow(QStringView text) {
    const std::uint32_t flags = encode(text);
    // New rows start checked; m_scratch is copied into the chunks before releaseScratch can free
    // it.
    pushRecord(placeBytes(m_scratch, kChecked | flags));
    indexLastRow();
    releaseScratch();
}

void RowStore::appendRow(QStringView text, QStringView subItem) {
    const std::uint32_t id = shareText(text);
    const std::uint32_t flags = encode(subItem);
    pushRecord(placeBytes(m_scratch, kChecked | kTwoCells | id | flags));
    indexLastRow();
    releaseScratch();
}

bool RowStore::appendResult(QStringView text, const QString* path, bool unique) {
    const std::uint32_t flags = encode(text);
    // m_scratch is passed as the form; appendOwnForm copies it before it is released.
    const bool appended = appendOwnForm(m_scratch, flags, path, unique);
    releaseScratch();
    return appended;
}

bool RowStore::appendResultUtf8(QByteArrayView utf8, const QString* path, bool unique) {
    if (IsAscii(utf8)) {
        return appendOwnForm(utf8, kAscii, path, unique);
    }
    if (!IsValidUtf8(utf8)) {
        // Invalid UTF-8 is decoded to a QString first and then encoded like any text, so it gets
        // the same form that appendResult would store.
        return appendResult(TextOfUtf8(utf8), path, unique);
    }
    // Valid non-ASCII UTF-8 is already the byte form with no lone surrogates, so flags stay 0.
    return appendOwnForm(utf8, 0, path, unique);
}

bool RowStore::appendOwnForm(QByteArrayView form, std::uint32_t flags, const QString* path,
                             bool unique) {
    // One hash serves both the duplicate test and the insert into the result index.
    const std::uint64_t hash = HashBytes(form);
    auto holdsForm = [&](qsizetype r) { return ownBytes(r) == form; };
    if (unique) {
        // The duplicate test needs the full index, so the first unique append builds it over all
        // rows.
        ensureResultIndex();
        if (m_resultIndex.find(hash, holdsForm) >= 0) {
            return false;
        }
    }
    const std::uint32_t id = path != nullptr ? kTwoCells | shareText(*path) : 0;
    pushRecord(placeBytes(form, kChecked | id | flags));
    const qsizetype row = m_size - 1;
    try {
        // An index that is not built is skipped here; it is built whole, including this row, on
        // its next lookup.
        if (m_textIndexValid) {
            const Key key = firstCellKey(row);
            m_textIndex.insert(key.hash, row,
                               [&](qsizetype r) { return firstCellKey(r).bytes == key.bytes; });
        }
        if (m_resultIndexValid) {
            m_resultIndex.insert(hash, row, holdsForm);
        }
    } catch (...) {
        // An index without the row would answer wrongly; it is made again when asked.
        dropIndexes();
        throw;
    }
    return true;
}

void RowStore::indexLastRow() {
    const qsizetype row = m_size - 1;
    try {
        if (m_textIndexValid) {
            const Key key = firstCellKey(row);
            m_textIndex.insert(key.hash, row,
                               [&](qsizetype r) { return firstCellKey(r).bytes == key.bytes; });
        }
        if (m_resultIndexValid) {
            const Key key = resultKey(row);
            m_resultIndex.insert(key.hash, row,
                                 [&](qsizetype r) { return ownBytes(r) == key.bytes; });
        }
    } catch (...) {
        dropIndexes();
        throw;
    }
}

void RowStore::setText(qsizetype row, QStringView text) {
    Record& r = record(row);
    // The first cell of a two-cell row is the shared text, so only the id changes and the own
    // bytes stay.
    if (r.meta & kTwoCells) {
        r.meta = (r.meta & ~kTextIdMask) | shareText(text);
    } else {
        const std::uint32_t flags = encode(text);
        // The old bytes are counted dead before the new ones are placed. The check mark is kept,
        // while the ASCII and surrogate flags come from the new text.
        m_deadBytes += StoredSizeIn(m_chunks, r);
        const Record placed = placeBytes(m_scratch, flags);
        record(row) = {placed.place, placed.lengthLow, (r.meta & kChecked) | flags};
        releaseScratch();
    }
    // The row's key has changed, so both indexes are dropped.
    dropIndexes();
}

void RowStore::setChecked(qsizetype row, bool checked) {
    Record& r = record(row);
    r.meta = checked ? (r.meta | kChecked) : (r.meta & ~kChecked);
}

void RowStore::removeRange(qsizetype first, qsizetype count) {
    // Dead bytes are counted while the removed records are still in place.
    for (qsizetype i = first; i < first + count; ++i) {
        m_deadBytes += StoredSizeIn(m_chunks, record(i));
    }
    // Shifts later records down. For example, with first 2, count 3 and size 10, rows 5..9 move to
    // 2..6 and the size becomes 7.
    for (qsizetype i = first; i + count < m_size; ++i) {
        record(i) = record(i + count);
    }
    m_size -= count;
    freeUnusedBlocks();
    dropIndexes();
}

void RowStore::removeRows(const std::vector<qsizetype>& ascending) {
    qsizetype kept = 0;
    size_t next = 0;
    for (qsizetype i = 0; i < m_size; ++i) {
        bool removed = false;
        // Consumes every position at or below i, so repeated positions do no harm. For example,
        // {1, 1, 4} on 6 rows keeps rows 0, 2, 3 and 5.
        while (next < ascending.size() && ascending[next] <= i) {
            removed = removed || ascending[next] == i;
            ++next;
        }
        if (removed) {
            m_deadBytes += StoredSizeIn(m_chunks, record(i));
        } else {
            record(kept++) = record(i);
        }
    }
    m_size = kept;
    freeUnusedBlocks();
    dropIndexes();
}

void RowStore::permute(const std::vector<qsizetype>& order) {
    // The records are copied out first because writing in place would overwrite rows that have not
    // been read yet. For example, order {2, 0, 1} puts old row 2 at row 0.
    std::vector<Record> records;
    records.reserve(order.size());
    for (const qsizetype from : order) {
        records.push_back(record(from));
    }
    for (qsizetype row = 0; row < qsizetype(records.size()); ++row) {
        record(row) = records[size_t(row)];
    }
    // The texts stay where they are; only positions changed, which the indexes may hold.
    dropIndexes();
}

bool RowStore::releaseUnusedBytes() {
    // With no rows left, clear frees everything at once.
    if (m_size == 0) {
        clear();
        return true;
    }
    // Repacks only when more than 1 MiB is dead and that is more than half of all bytes placed
    // since the last repack. For example, 2 MiB dead of 3 MiB placed gives 4 > 3, so it repacks.
    if (m_deadBytes <= kRepackAbove || m_deadBytes * 2 <= m_liveBytes) {
        return false;
    }
    // Copies the texts still in use into new chunks, in row order.
    TextChunks packed;
    m_liveBytes = 0;
    m_deadBytes = 0;
    for (qsizetype row = 0; row < m_size; ++row) {
        Record& r = record(row);
        const std::size_t total = StoredSizeIn(m_chunks, r);
        if (total == 0) {
            continue;
        }
        std::uint64_t place = 0;
        // Copies the stored size, which includes the UTF-8 copy after a form with lone surrogates.
        std::memcpy(packed.reserve(total, place), m_chunks.at(r.place & kPlaceMask), total);
        m_liveBytes += total;
        // Keeps the length bits above kLengthShift and replaces only the place.
        r.place = (r.place & ~kPlaceMask) | place;
    }
    // After the swap, the old chunks sit in `packed` until it goes out of scope.
    m_chunks.swap(packed);
    return true;
}

void RowStore::clear() {
    m_chunks.clear();
    for (Record* block : m_blocks) {
        ReleasePages(block, size_t(kBlockRecords) * sizeof(Record));
    }
    m_blocks = {};
    m_size = 0;
    m_liveBytes = 0;
    m_deadBytes = 0;
    m_shared = {};
    m_sharedIds = {};
    m_sharedBytes = 0;
    m_hasLastShared = false;
    m_scratch = QByteArray();
    dropIndexes();
}

void RowStore::freeUnusedBlocks() {
    // Rounds up: for example, 65537 rows need 2 blocks.
    const size_t needed = size_t((m_size + kBlockRecords - 1) / kBlockRecords);
    while (m_blocks.size() > needed) {
        ReleasePages(m_blocks.back(), size_t(kBlockRecords) * sizeof(Record));
        m_blocks.pop_back();
    }
}

void RowStore::dropIndexes() {
    m_textIndex.clear();
    m_resultIndex.clear();
    m_textIndexValid = false;
    m_resultIndexValid = false;
}

// Const, because the index and its flag are mutable caches.
void RowStore::ensureTextIndex() const {
    if (m_textIndexValid) {
        return;
    }
    m_textIndex.clear();
    for (qsizetype row = 0; row < m_size; ++row) {
        const Key key = firstCellKey(row);
        m_textIndex.insert(key.hash, row,
                           [&](qsizetype r) { return firstCellKey(r).bytes == key.bytes; });
    }
    m_textIndexValid = true;
}

void RowStore::ensureResultIndex() const {
    if (m_resultIndexValid) {
        return;
    }
    m_resultIndex.clear();
    for (qsizetype row = 0; row < m_size; ++row) {
        const Key key = resultKey(row);
        m_resultIndex.insert(key.hash, row, [&](qsizetype r) { return ownBytes(r) == key.bytes; });
    }
    m_resultIndexValid = true;
}

bool RowStore::containsText(QStringView text) const {
    encode(text);
    // The view points into m_scratch, which stays valid until releaseScratch at the end.
    const QByteArrayView form = m_scratch;
    ensureTextIndex();
    const bool found = m_textIndex.find(HashBytes(form), [&](qsizetype r) {
        return firstCellKey(r).bytes == form;
    }) >= 0;
    releaseScratch();
    return found;
}

bool RowStore::containsResultText(QStringView text) const {
    encode(text);
    const bool found = containsResultForm(m_scratch);
    releaseScratch();
    return found;
}

bool RowStore::containsResultUtf8(QByteArrayView utf8) const {
    // ASCII or valid UTF-8 is already the stored form. Other bytes are decoded first, as
    // appendResultUtf8 does.
    if (!IsAscii(utf8) && !IsValidUtf8(utf8)) {
        return containsResultText(TextOfUtf8(utf8));
    }
    return containsResultForm(utf8);
}

bool RowStore::containsResultForm(QByteArrayView form) const {
    ensureResultIndex();
    return m_resultIndex.find(HashBytes(form), [&](qsizetype r) { return ownBytes(r) == form; }) >=
           0;
}

// An estimate made from the buffers' capacities plus the struct itself.
qsizetype RowStore::SharedBytes(const SharedText& shared) {
    return shared.text.capacity() * 2 + shared.form.capacity() + qsizetype(sizeof(shared));
}

qsizetype RowStore::bytesHeld() const {
    // Every allocated block counts in full, whether its slots are used or not.
    return qsizetype(m_blocks.size()) * kBlockRecords * qsizetype(sizeof(Record)) +
           m_chunks.bytesHeld() + m_sharedBytes;
}

qsizetype RowStore::indexBytes() const {
    return m_textIndex.bytesHeld() + m_resultIndex.bytesHeld();
}

}  // namespace tallowin
