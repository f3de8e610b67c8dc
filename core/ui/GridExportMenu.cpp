#include "core/ui/GridExportMenu.h"

#include "common/ui/CzechFileDialog.h"
#include "common/ui/Guard.h"
#include "core/Session.h"
#include "core/ThreadConnection.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QTimer>

#include <exception>

namespace GridExportMenu {

namespace {

const char* const kFactory = "dorvaExportRows";

// What a grid keeps for its export items.
class Installed : public QObject {
public:
    Installed(QAbstractItemView& grid, RowsFactory factory) : QObject(&grid), factory(std::move(factory)) {}
    RowsFactory factory;
};

Installed* installed(QAbstractItemView& grid) {
    return grid.findChild<Installed*>(QString::fromLatin1(kFactory), Qt::FindDirectChildrenOnly);
}

// The folder of the last export, for the next one.
QString& lastFolder() {
    static QString folder;
    return folder;
}

std::unique_ptr<GridExport::Rows> modelRows(QAbstractItemView& grid, const Columns& shown) {
    QAbstractItemModel* model = grid.model();
    QList<QStringList> rows;
    if (model) {
        while (model->canFetchMore({}))
            model->fetchMore({});
        const int n = model->rowCount();
        rows.reserve(n);
        const auto* table = qobject_cast<const QTableView*>(&grid);
        const auto* list = qobject_cast<const QListView*>(&grid);
        for (int r = 0; r < n; ++r) {
            if ((table && table->isRowHidden(r)) || (list && list->isRowHidden(r)))
                continue;
            QStringList cells;
            for (int c : shown.columns)
                cells << model->index(r, c).data(Qt::DisplayRole).toString();
            rows << cells;
        }
    }
    return GridExport::fromTexts(shown.titles, rows);
}

// Runs the export in a thread while a progress window waits with "Přerušit".
bool runInThread(QAbstractItemView& grid, Session& session, GridExport::Format format, const QString& path,
                 const QString& sheet, std::unique_ptr<GridExport::Rows> prepared,
                 const ThreadRows& fromDatabase) {
    GridExport::Progress progress;
    std::exception_ptr failure;
    bool done = false;
    Db& mainDb = session.db;
    QThread* worker = QThread::create([&] {
        try {
            if (prepared) {
                done = GridExport::write(format, path, sheet, *prepared, &progress);
                return;
            }
            ThreadConnection connection(mainDb);
            std::unique_ptr<GridExport::Rows> rows = fromDatabase(connection.db());
            done = GridExport::write(format, path, sheet, *rows, &progress);
        } catch (...) {
            failure = std::current_exception();
        }
    });

    QProgressDialog window(QStringLiteral("Export do souboru %1").arg(QFileInfo(path).fileName()),
                           QStringLiteral("Přerušit"), 0, 0, grid.window());
    window.setWindowTitle(QStringLiteral("Export"));
    window.setAccessibleName(QStringLiteral("Průběh exportu"));
    window.setWindowModality(Qt::ApplicationModal);
    window.setAutoClose(false);
    window.setAutoReset(false);
    window.cancel(); // QProgressDialog would show itself on its own timer
    window.reset();
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        const qint64 total = progress.total.load();
        if (total > 0) {
            window.setMaximum(1000);
            window.setValue(int(std::min<qint64>(1000, progress.done.load() * 1000 / total)));
        }
    });
    QObject::connect(&window, &QProgressDialog::canceled, &window, [&] { progress.cancel = true; });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // A short export ends before any window shows; meanwhile the user's input waits.
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    if (!worker->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!worker->isFinished()) {
        window.show();
        poll.start();
        loop.exec();
    }
    worker->wait();
    delete worker;
    poll.stop();
    window.hide();
    if (failure)
        std::rethrow_exception(failure);
    return done;
}

void chooseAndExport(QAbstractItemView& grid, Session& session, GridExport::Format preferred) {
    using GridExport::Format;
    const QList<Format> formats{Format::Xlsx, Format::CsvUtf8, Format::CsvCp1250};
    QStringList filters;
    for (Format f : formats)
        filters << GridExport::filterText(f);
    const QString sheet = GridExport::sheetName(grid.window()->windowTitle());
    if (lastFolder().isEmpty())
        lastFolder() = QDir::homePath();
    const QString start = QDir(lastFolder()).filePath(sheet + QChar('.') + GridExport::suffix(preferred));
    std::unique_ptr<QFileDialog> dialog(CzechFileDialog::make(
        grid.window(),
        preferred == Format::Xlsx ? QStringLiteral("Export do Excelu") : QStringLiteral("Export do CSV"),
        start, filters.join(QStringLiteral(";;"))));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectNameFilter(GridExport::filterText(preferred));
    dialog->setDefaultSuffix(GridExport::suffix(preferred));
    QObject::connect(dialog.get(), &QFileDialog::filterSelected, dialog.get(), [&](const QString& filter) {
        dialog->setDefaultSuffix(GridExport::suffix(formats.value(int(filters.indexOf(filter)), preferred)));
    });
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString path = dialog->selectedFiles().first();
    const Format format = GridExport::formatFor(
        path, formats.value(int(filters.indexOf(dialog->selectedNameFilter())), preferred));
    lastFolder() = QFileInfo(path).absolutePath();
    exportTo(grid, session, format, path);
}

} // namespace

Columns shownColumns(const QAbstractItemView& grid) {
    Columns out;
    const QAbstractItemModel* model = grid.model();
    if (!model)
        return out;
    const auto* table = qobject_cast<const QTableView*>(&grid);
    if (!table) {
        // A list shows one column of its model.
        const auto* list = qobject_cast<const QListView*>(&grid);
        const int column = list ? list->modelColumn() : 0;
        const QVariant title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole);
        out.columns << column;
        out.titles << (title.typeId() == QMetaType::QString && !title.toString().trimmed().isEmpty()
                           ? title.toString().trimmed()
                           : grid.accessibleName());
        return out;
    }
    const QHeaderView* header = table->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || header->isSectionHidden(logical))
            continue;
        out.columns << logical;
        out.titles << model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString().trimmed();
    }
    return out;
}

bool exportTo(QAbstractItemView& grid, Session& session, GridExport::Format format, const QString& path) {
    const Columns shown = shownColumns(grid);
    const Installed* own = installed(grid);
    const RowsFactory factory = own ? own->factory : RowsFactory();
    std::unique_ptr<GridExport::Rows> prepared;
    ThreadRows fromDatabase;
    if (factory)
        fromDatabase = factory(shown);
    else
        prepared = modelRows(grid, shown);
    return runInThread(grid, session, format, path, GridExport::sheetName(grid.window()->windowTitle()),
                       std::move(prepared), fromDatabase);
}

void install(QAbstractItemView& grid, Session& session, QMenu* menu, RowsFactory fromDatabase) {
    auto* own = new Installed(grid, std::move(fromDatabase));
    own->setObjectName(QString::fromLatin1(kFactory));
    auto* excel = new QAction(QStringLiteral("Export do Excelu…"), &grid);
    excel->setObjectName(QStringLiteral("ExportXlsx"));
    excel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    excel->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    auto* csv = new QAction(QStringLiteral("Export do CSV…"), &grid);
    csv->setObjectName(QStringLiteral("ExportCsv"));
    csv->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QAbstractItemView* g = &grid;
    Session* s = &session;
    QObject::connect(excel, &QAction::triggered, &grid, [g, s] {
        guarded(s->dialogs, [g, s] { chooseAndExport(*g, *s, GridExport::Format::Xlsx); });
    });
    QObject::connect(csv, &QAction::triggered, &grid, [g, s] {
        guarded(s->dialogs, [g, s] { chooseAndExport(*g, *s, GridExport::Format::CsvUtf8); });
    });
    grid.addAction(excel);
    grid.addAction(csv);
    if (menu) {
        menu->addSeparator();
        menu->addAction(excel);
        menu->addAction(csv);
    } else if (grid.contextMenuPolicy() != Qt::CustomContextMenu) {
        grid.setContextMenuPolicy(Qt::ActionsContextMenu);
    }
}

} // namespace GridExportMenu
