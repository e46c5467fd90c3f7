#pragma once

#include <QString>
#include <QStringList>

#include "extract/extractionrun.h"
#include "platform/services.h"

namespace tallowin {

inline const QString kTextSetSettingsKey = QStringLiteral("Combo1");
// Stored settings join the items with this text, so it stays as it is.
inline const QString kTextSetDelimiter = QStringLiteral("!!!ZORBEL!!!");
inline const QString kFillOutItemsMessage =
    QStringLiteral("Fill out combobox text to use to extract lines.");
inline const QString kResultsLookingAtCaption = QStringLiteral("Results - Looking at: ");

// The stored form of the item list: the items joined with the delimiter, and back. An empty
// value is no item at all; an item holding the delimiter comes back as several items.
QString JoinTextSetItems(const QStringList& items);
QStringList SplitTextSetItems(const QString& stored);

// The item list of the text-set window (Combo1): ordered, zero-based, kept exactly as entered.
class TextSetList {
public:
    virtual ~TextSetList() = default;
    virtual qsizetype itemCount() const = 0;
    virtual QString itemAt(qsizetype position) const = 0;
    virtual void appendItem(const QString& item) = 0;
    // Changes with every change of the list, so a run knows when to look at the items again.
    virtual quint64 revision() const = 0;
};

// A list held in memory, for front-ends without a window.
class MemoryTextSetList final : public TextSetList {
public:
    explicit MemoryTextSetList(QStringList items = {}) : m_items(std::move(items)) {}
    qsizetype itemCount() const override { return m_items.size(); }
    QString itemAt(qsizetype position) const override { return m_items.at(position); }
    void appendItem(const QString& item) override;
    void removeItemAt(qsizetype position);
    quint64 revision() const override { return m_revision; }
    const QStringList& items() const { return m_items; }

private:
    QStringList m_items;
    quint64 m_revision = 0;
};

QStringList TextSetItems(const TextSetList& list);

// Stores the whole list under "Combo1"; an empty list stores the empty value.
void SaveTextSetItems(SettingsStore& settings, const TextSetList& list);
// The stored items, none when the key is absent.
QStringList StoredTextSetItems(const SettingsStore& settings);

// The items an item file gives: its lines (decoded by the file's byte-order mark like any input
// file) that hold more than blanks, each kept untrimmed. Fails when the file cannot be read.
QStringList ReadTextSetItemFile(const QString& path);

// Appends the items of one file to the list; a path that names nothing is answered with
// "File not found" and the list stays as it was.
void LoadTextSetItemsFromFile(Platform& platform, TextSetList& list, const QString& path);

// "Start Extracting" of the text-set window: every line of every input file, once for each
// item of the run it contains (ignoring case), in item order, into the results table through
// AddResult. Items added after the run began are not looked for; the items are taken anew
// when the run's description changes. The context's pointer is the text-set window's own.
void RunTextSets(ExtractionContext& context, const QString& location);

}  // namespace tallowin
