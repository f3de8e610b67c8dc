"""The invoice of an order printed as an accountant prints it: "Tisk fakrury", and the corrective
tax document through "tisk opravného DD" with its case reference typed in; an order without an
invoice is refused."""

import os
import unittest

import driver
from harness import E2ETestCase

NUMBER = "číslo"
TITLE = "tisk opravného DD"


class InvoicePrintFlows(E2ETestCase):
    def test_invoice_and_corrective_document_of_the_current_order(self):
        invoices = self.temp_folder()
        window = self.open_main_window("e2e/orders.sql", "e2e/invoice.sql",
                                       sections={"Fmozno": {"DirectoryEdit2_Text": invoices}})
        grid = window.find("table", "objednávky")
        table = driver.wait_column(grid, NUMBER, ["3", "2", "1"])

        table.click_row(table.row_where(NUMBER, "2"))
        self.app.menu("Hlavní nabídka", "Tisk opravný DD")
        box = self.app.message_box()
        self.assertEqual(box.text, "Tento doklad není vyfakturován. ")
        box.answer("OK")

        table.click_row(table.row_where(NUMBER, "1"))
        self.app.menu("Hlavní nabídka", "Tisk fakrury")
        text = self.folder.preview_text("fa1.pdf")
        self.assertIn("Plátce Alfa a.s.", text)
        self.assertIn("13 310,00", text)
        driver.wait_until(lambda: not self.app.child_processes("fosk"), "the print program to end")
        self.assertIn("fa250100005.pdf", os.listdir(invoices))
        self.assertEqual(self.db.sql("SELECT typ, cislodokladu FROM doklady"), [["2", "250100005"]])

        self.app.menu("Hlavní nabídka", "Tisk opravný DD")
        dialog = self.app.window(TITLE)
        self.assertEqual(driver.unnamed_controls(dialog), [])
        dialog.find("text", "spisová zn.").type("OD-2025/7 Žďár")
        dialog.find("push button", "Tisk").click()
        text = self.folder.preview_text("fa1opravny.pdf")
        self.assertIn("Opravný daňový doklad", text)
        self.assertIn("OD-2025/7 Žďár", text)
        self.assertIn("250100005", text)
        driver.wait_until(lambda: all(w.name != TITLE for w in self.app.windows()), "the window to close")
        driver.wait_until(lambda: not self.app.child_processes("fosk"), "the print program to end")
        corrective = [f for f in os.listdir(invoices) if f.startswith("opf") and f.endswith(".pdf")]
        self.assertEqual(len(corrective), 1)
        self.assertTrue(corrective[0].endswith("0005.pdf"), corrective)
        # The corrective document does not replace the invoice's own stored PDF.
        self.assertEqual(self.db.sql("SELECT typ, cislodokladu FROM doklady"), [["2", "250100005"]])
        self.quit_main_window()


if __name__ == "__main__":
    unittest.main()
