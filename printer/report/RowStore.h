#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

namespace ReportLayout {

// The rows of a long table as their HTML, in the order they came. Every full block of rows is kept
// compressed, so that a list of any length takes little memory; a block is unpacked when one of its
// rows is read, and the block read last stays unpacked. A table of fewer rows than a block is never
// compressed. Safe to read from several threads, also while rows are added.
class RowStore {
public:
    qsizetype size() const;
    void append(const QString& row);
    QString at(qsizetype index) const;
    // The rows [from, from + count).
    QStringList range(qsizetype from, qsizetype count) const;

private:
    static constexpr qsizetype kBlockRows = 128;

    // The rows of a block, unpacked; the lock is held.
    const QStringList& block(qsizetype index) const;

    mutable std::mutex mutex_;
    std::vector<QByteArray> blocks_; // full blocks: each row's UTF-8 length (4 bytes) and bytes
    QStringList open_;               // the rows of the block being filled
    mutable qsizetype unpackedIndex_ = -1;
    mutable QStringList unpacked_;
};

} // namespace ReportLayout
