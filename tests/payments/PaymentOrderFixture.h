#pragma once
// The payment-order editor on the received invoices of payments/toorder.sql (to pay on 14 June
// 2024, batches 1 and 2 stored), its bank folder ("cesta KB") a folder of its own.
#include "TestSession.h"
#include "common/IniFile.h"
#include "payments/PaymentOrderEditor.h"

#include <QTemporaryDir>

struct PaymentOrderFixture {
    explicit PaymentOrderFixture(const QString& name) : t(name) {
        t.db.execFile(fixturePath(QStringLiteral("payments/toorder.sql")));
        IniFile ini(t.file(QStringLiteral("dorva.ini")));
        ini.writeString(QStringLiteral("Fmozno"), QStringLiteral("DirectoryEdit4_Text"), bank.path());
        ini.save();
    }
    // The invoice's id, which its row in the list keeps.
    int idOf(const QString& cisloc) {
        return t.session.db.scalar(QStringLiteral("SELECT id FROM pri_fakt WHERE CISLOC = ?"), {cisloc})
            .toInt();
    }
    // The invoice's row in the grid's model, -1 when it is not listed.
    int rowOf(const QString& cisloc) {
        PaymentOrderModel& m = editor.model();
        const int column = int(PaymentOrderModel::fields().indexOf(QStringLiteral("CISLOC")));
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.index(r, column).data().toString() == cisloc)
                return r;
        return -1;
    }
    QModelIndex cell(const QString& cisloc, const QString& field) {
        return editor.model().index(rowOf(cisloc), int(PaymentOrderModel::fields().indexOf(field)));
    }
    QString shown(const QString& cisloc, const QString& field) {
        return cell(cisloc, field).data().toString();
    }
    // The texts of the boxes shown so far.
    QStringList texts() const {
        QStringList out;
        for (const ScriptedDialogs::Call& c : t.dialogs.calls())
            out << c.text;
        return out;
    }

    TestSession t;
    QTemporaryDir bank;
    PaymentOrderStore store{t.session.db, t.session.cisloPC};
    PaymentOrderEditor editor{t.session, store};
};
