"""An invoice made as an accountant makes it: "Generace faktury" on an order of the list, the
payer's orders as lines, "vytvořit fakturu" with its question; the print program exports the
invoice's PDF and the list shows the invoice number at both orders."""

import driver
from harness import E2ETestCase

NUMBER = "číslo"
INVOICE = "číslo faktury"


class InvoicingFlows(E2ETestCase):
    def test_invoice_generated_from_the_list(self):
        window = self.open_main_window("e2e/orders.sql", "e2e/invoicing.sql")
        grid = window.find("table", "objednávky")
        table = driver.wait_column(grid, NUMBER, ["3", "2", "1"])
        table.click_row(table.row_where(NUMBER, "1"))

        self.app.menu("Hlavní nabídka", "Generace faktury")
        dialog = self.app.window("Generace faktury")
        self.assertEqual(driver.unnamed_controls(dialog), [])
        lines = driver.wait_column(dialog.find("table", "řádky faktury"), "č. OBJ", ["0001", "0002"])
        self.assertEqual(lines.column("Text"), ["Brno - Praha", "Ostrava - Plzeň"])
        self.assertEqual(dialog.find("text", "IČO").text, "27082440")
        # 11 500.50 + 22 000.00 at 21 %: 40 535.61 in all, shown in whole crowns.
        self.assertEqual(dialog.find("text", "celkem").text, "40 536")
        self.assertEqual(dialog.find("spin button", "dní").text, "14")

        dialog.find("push button", "vytvořit fakturu").click()
        box = self.app.message_box()
        self.assertEqual(box.text.splitlines(), ["Vytvořit fakturu?", "počet řádek 2"])
        box.answer("Ano")

        # The print program exports the invoice; the list then shows its number at both orders.
        driver.wait_for_file(self.folder.file("fa.pdf"), complete=driver.pdf_complete)
        cfakt = self.db.sql("SELECT CFAKT FROM fakt")[0][0]
        self.assertRegex(cfakt, r"^\d\d0100001$")
        self.assertIn("40 536", driver.pdf_text(self.folder.file("fa.pdf")).replace("\u00a0", " "))
        table = driver.wait_column(grid, INVOICE, ["", cfakt, cfakt])
        self.assertEqual(self.db.sql("SELECT CISLOC FROM fakt_rad ORDER BY CISLOC"), [["202500001"], ["202500002"]])
        self.assertEqual(self.db.sql("SELECT COUNT(*) FROM obj WHERE pcpracuje <> ''"), [["0"]])
        self.quit_main_window()
