#include "orders/OrderCommands.h"

#include "core/OrderListHost.h"
#include "core/Session.h"
#include "orders/Claims.h"
#include "orders/OrderEditor.h"

#include <QCoreApplication>
#include <QFile>

namespace {
Money money(const QVariant& v) {
    return Money::fromVariant(v).value_or(Money());
}
} // namespace

OrderCommands::OrderCommands(Session& session, OrderListHost& list, OrderEditor& editor, ShowEditor show)
    : session_(session), list_(list), editor_(editor), show_(std::move(show)) {}

void OrderCommands::novyDoklad() {
    key_ = list_.currentCisloc();
    const QString listMark = list_.currentValue(QStringLiteral("CISLOFAKT")).toString();
    Claims claims(session_.db, session_.cisloPC);
    {
        Claims::Release release(claims);
        editor_.store().prepareNew();
        editor_.begin(0, Money(), Money(), Money(), listMark, false);
        show_(editor_);
        editor_.close();
    }
    finish(editor_.tag);
}

void OrderCommands::kopieDokladu() {
    editExisting(Kind::Copy);
}

void OrderCommands::opravaDokladu() {
    editExisting(Kind::Correction);
}

bool OrderCommands::opravaNCPC() {
    editExisting(Kind::Prices);
    return editor_.tag < 0;
}

void OrderCommands::editExisting(Kind kind) {
    editor_.tag = 0;
    key_ = list_.currentCisloc();
    if (key_.isEmpty())
        return;
    Claims claims(session_.db, session_.cisloPC);
    claims.claimOrder(key_); // a refusal ends the command here
    {
        Claims::Release release(claims);
        OrderStore& store = editor_.store();
        store.prepareCopyOf(key_);
        // The order as it stands now, not as the list last read it.
        const QString mark =
            session_.db.scalar(QStringLiteral("SELECT CISLOFAKT FROM obj WHERE CISLOC = ?"), {key_})
                .toString();
        const QVariantMap h = store.header();
        const Money nc = money(h.value(QStringLiteral("NC")));
        const Money pc = money(h.value(QStringLiteral("PC")));
        if (kind == Kind::Copy) {
            store.makeCopyNew(session_.clock.now());
            editor_.begin(0, nc, pc, Money(), mark, true);
        } else {
            editor_.begin(1, nc, pc, money(h.value(QStringLiteral("PROVIZE"))), mark, true);
            if (kind == Kind::Prices)
                editor_.showPriceCorrection();
        }
        show_(editor_);
        editor_.close();
    }
    finish(editor_.tag);
}

void OrderCommands::finish(int tag) {
    if (tag < 0) {
        key_ = QString::number(-qint64(tag));
        QFile::remove(session_.programFolder + QStringLiteral("obj.pdf"));
        session_.processes.run(session_.programFolder + QStringLiteral("fosk.exe"),
                               {QStringLiteral("/PDFOBJ"), key_}, false, true);
        QCoreApplication::processEvents();
    }
    list_.reloadAndMoveTo(key_);
}
