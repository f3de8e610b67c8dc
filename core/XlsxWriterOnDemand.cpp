// libxlsxwriter loaded when the first spreadsheet is written, not with the program: the
// functions the grid export calls are defined here and forward to the library's own, looked up
// once (from any thread) on the first call. The program does not link the library, so its start
// neither maps it nor binds its symbols. Without the library a workbook cannot be made
// (workbook_new_opt gives NULL, as for a file that cannot be created); the other functions are
// only reached with a workbook.
#include <xlsxwriter.h>

#include <dlfcn.h>
#include <mutex>

namespace {

void* library() {
    static void* handle = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { handle = dlopen("libxlsxwriter.so." LXW_SOVERSION, RTLD_NOW | RTLD_LOCAL); });
    return handle;
}

// The library's function of that name, with the declared type of ours.
template <class F> F* real(F*, const char* name) {
    void* h = library();
    return h ? reinterpret_cast<F*>(dlsym(h, name)) : nullptr;
}

} // namespace

// Each forwarder looks its function up once; the function pointer is then fixed.
#define DORVA_XLSX_FORWARD(name, ...)                                                                        \
    static auto* const fn = real(&name, #name);                                                              \
    return fn(__VA_ARGS__)

extern "C" {

lxw_workbook* workbook_new_opt(const char* filename, lxw_workbook_options* options) {
    static auto* const fn = real(&workbook_new_opt, "workbook_new_opt");
    return fn ? fn(filename, options) : nullptr;
}

lxw_error workbook_close(lxw_workbook* workbook) {
    DORVA_XLSX_FORWARD(workbook_close, workbook);
}

void lxw_workbook_free(lxw_workbook* workbook) {
    DORVA_XLSX_FORWARD(lxw_workbook_free, workbook);
}

lxw_worksheet* workbook_add_worksheet(lxw_workbook* workbook, const char* sheetname) {
    DORVA_XLSX_FORWARD(workbook_add_worksheet, workbook, sheetname);
}

lxw_format* workbook_add_format(lxw_workbook* workbook) {
    DORVA_XLSX_FORWARD(workbook_add_format, workbook);
}

void format_set_bold(lxw_format* format) {
    DORVA_XLSX_FORWARD(format_set_bold, format);
}

void format_set_num_format(lxw_format* format, const char* num_format) {
    DORVA_XLSX_FORWARD(format_set_num_format, format, num_format);
}

char* lxw_strerror(lxw_error error_num) {
    DORVA_XLSX_FORWARD(lxw_strerror, error_num);
}

lxw_error worksheet_write_string(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, const char* string,
                                 lxw_format* format) {
    DORVA_XLSX_FORWARD(worksheet_write_string, worksheet, row, col, string, format);
}

lxw_error worksheet_write_number(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, double number,
                                 lxw_format* format) {
    DORVA_XLSX_FORWARD(worksheet_write_number, worksheet, row, col, number, format);
}

lxw_error worksheet_write_datetime(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col,
                                   lxw_datetime* datetime, lxw_format* format) {
    DORVA_XLSX_FORWARD(worksheet_write_datetime, worksheet, row, col, datetime, format);
}

lxw_error worksheet_write_formula_num(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col,
                                      const char* formula, lxw_format* format, double result) {
    DORVA_XLSX_FORWARD(worksheet_write_formula_num, worksheet, row, col, formula, format, result);
}

lxw_error worksheet_set_column(lxw_worksheet* worksheet, lxw_col_t first_col, lxw_col_t last_col,
                               double width, lxw_format* format) {
    DORVA_XLSX_FORWARD(worksheet_set_column, worksheet, first_col, last_col, width, format);
}

lxw_error worksheet_autofilter(lxw_worksheet* worksheet, lxw_row_t first_row, lxw_col_t first_col,
                               lxw_row_t last_row, lxw_col_t last_col) {
    DORVA_XLSX_FORWARD(worksheet_autofilter, worksheet, first_row, first_col, last_row, last_col);
}

void worksheet_freeze_panes(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col) {
    DORVA_XLSX_FORWARD(worksheet_freeze_panes, worksheet, row, col);
}

} // extern "C"
