/*
 * Keeps a growing list of row texts in little memory. append() gathers rows in an open block and
 * compresses it once it holds kBlockRows; at() and range() find a row's block by division and read
 * it through block(), which keeps the last one unpacked. The mutex also covers that kept block, so
 * even the const readers take it.
 */
#include "printer/report/RowStore.h"

namespace ReportLayout {

qsizetype RowStore::size() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return qsizetype(blocks_.size()) * kBlockRows + open_.size();
}

void RowStore::append(const QString& row) {
    const std::lock_guard<std::mutex> lock(mutex_);
    open_ << row;
    if (open_.size() < kBlockRows)
        return;
    QByteArray packed;
    for (const QString& r : open_) {
        const QByteArray bytes = r.toUtf8();
        // The length goes first, lowest byte first: 300 is stored as 44, 1, 0, 0.
        for (int b = 0; b < 4; ++b)
            packed.append(char(bytes.size() >> (8 * b) & 0xFF));
        packed.append(bytes);
    }
    // The fastest level: the rows' repeated tags give most of the gain at any level.
    QByteArray compressed = qCompress(packed, 1);
    compressed.squeeze(); // qCompress leaves room for the whole input
    blocks_.push_back(std::move(compressed));
    open_.clear();
}

// Call with mutex_ held. The reference points into open_ or unpacked_, which a later call may
// change.
const QStringList& RowStore::block(qsizetype index) const {
    if (index == qsizetype(blocks_.size()))
        return open_;
    if (unpackedIndex_ != index) {
        const QByteArray packed = qUncompress(blocks_.at(size_t(index)));
        unpacked_.clear();
        unpacked_.reserve(kBlockRows);
        for (qsizetype at = 0; at + 4 <= packed.size();) {
            qsizetype length = 0;
            for (int b = 3; b >= 0; --b)
                length = length << 8 | uchar(packed.at(at + b));
            unpacked_ << QString::fromUtf8(packed.constData() + at + 4, length);
            at += 4 + length;
        }
        unpackedIndex_ = index;
    }
    return unpacked_;
}

QString RowStore::at(qsizetype index) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return block(index / kBlockRows).at(index % kBlockRows);
}

// If a block held 100 rows, 100 rows from 250 would be 50 from block 2 and 50 from block 3.
QStringList RowStore::range(qsizetype from, qsizetype count) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    QStringList rows;
    rows.reserve(count);
    for (qsizetype i = from; i < from + count;) {
        const QStringList& b = block(i / kBlockRows);
        const qsizetype first = i % kBlockRows;
        const qsizetype n = qMin(count - (i - from), b.size() - first);
        if (n <= 0)
            break; // past the rows there are
        rows.append(b.mid(first, n));
        i += n;
    }
    return rows;
}

} // namespace ReportLayout
