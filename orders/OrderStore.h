#pragma once
#include "common/Db.h"
#include "common/Money.h"
#include "common/WorkingCopy.h"
#include "common/WriteKey.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// Loading and unloading side of an order: the stop table ("on" / "ov"), its display table
// ("on2" / "ov2") and the column prefix of the place (N_ / V_).
enum class StopSide { Loading, Unloading };

// One stop as the stop table holds it.
struct Stop {
    int poradi = 0;
    QString misto;  // N_MISTO / V_MISTO
    QString misto2; // N_MISTO2 / V_MISTO2, shown but never written by the editor
    int placeId = 0;
    Money pcr; // unloading only
};

// A carrier or payer as the editor copies it into the order's fields.
struct Partner {
    int id = 0;
    QString code; // carrier: raal; payer: ico
    QString adresa;
    QString telefon;
    QString email;
    QStringList emails; // payer: email .. email4
};

// What the order's write-back needs to know besides the working tables.
struct OrderKey {
    int rok = 0;
    int cisobj = 0;
    QString cisloc;
};

// All SQL of orders: this workstation's working tables "o", "on", "on2", "ov", "ov2", the code
// lists the editor reads and extends, and the write-backs of "Zapsat" and "Opravit NC, PC",
// each in one transaction with the working-table DDL before it.
class OrderStore {
public:
    OrderStore(Db& db, const QString& cisloPC);

    Db& db() { return db_; }
    const WorkingCopy& tables() const { return wc_; }

    // --- Working tables ----------------------------------------------------------------------
    // Empty tables and one new header row: today's date and year of the server, CZK at rate 1 on
    // both sides, 60 payment days, id 0.
    void prepareNew();
    // The order's header and stops copied in, empty display tables.
    void prepareCopyOf(const QString& cisloc);
    // After prepareCopyOf(): the header row made the start of a new order dated `now`.
    void makeCopyNew(const QDateTime& now);

    // The header row, keys in upper case; empty when "o" has no row.
    QVariantMap header();
    // Writes the header row's values back into "o" (outside any transaction).
    void writeHeader(const QVariantMap& row);

    // --- Stops -------------------------------------------------------------------------------
    QList<Stop> stops(StopSide side);
    std::optional<Stop> stop(StopSide side, int poradi);
    int lastPoradi(StopSide side);
    // Replaces the stop of that number (adds it when there is none).
    void putStop(StopSide side, const Stop& s);
    void deleteStop(StopSide side, int poradi);
    // Rebuilds the display table from the stops: a place row per stop, a second-line row for a
    // stop with misto2. Returns the sum of the stop prices.
    struct Display {
        int stops = 0;
        Money priceSum; // unloading: the sum of PCR
    };
    Display rebuildDisplay(StopSide side);
    int displayRows(StopSide side);
    // Place text of the display's first row (stop 1), empty when there is none.
    QString firstPlace(StopSide side);
    // The grid's query of the display table: ROK ("po"), the place, CISOBJ (the stop number),
    // and on the unloading side PCR, ordered by CISOBJ, OBJ_id.
    QString displayQuery(StopSide side) const;

    // --- Code lists --------------------------------------------------------------------------
    Money eurRate();
    QList<int> carriersWithCode(const QString& raal);
    std::optional<Partner> carrier(int id);
    int insertCarrier(const Partner& p);
    void updateCarrier(const Partner& p);
    std::optional<Partner> payer(int id);
    void insertGoodsType(const QString& popis);
    QString dateText(int id);
    void insertDateText(const QString& text);
    std::optional<QString> place(int id);
    int insertPlace(const QString& adresa);

    // --- Write-backs -------------------------------------------------------------------------
    // "Zapsat": the header row (with its texts) and the stops into obj, obj_nakla, obj_vykla.
    // A new order (correction false) is numbered through cisdokl in its year; a correction
    // replaces the order's rows under its own id, number and key. Stops always get new ids.
    // One transaction: on any failure nothing of the order changes. Returns the written key.
    OrderKey writeOrder(const QVariantMap& row, bool correction);
    // writeOrder() and writePrices() run under the key of the edit (writeOnce(), a new key with prepareNew()
    // and prepareCopyOf()): saved again after a failure, the order is written at most once;
    // key().foundWritten() says that it had been written (writeOrder() then returns its key).
    const WriteKey& key() const { return key_; }
    // "Opravit NC, PC": the prices and currencies of the header row into obj and the issued
    // invoice cislofakt; the invoice's lines of this order rewritten (one with PC, or one per
    // unloading stop when the prices are per stop, P_PCR "A", whose stops and V_TXT are written
    // too). One transaction.
    OrderKey writePrices(const QVariantMap& row);

    // "1. Praha" CR LF "2. Brno": one line per stop in its order.
    static QString stopText(const QList<Stop>& stops);

private:
    Db& db_;
    WorkingCopy wc_;
    WriteKey key_;
};
