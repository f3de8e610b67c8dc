"""Payment orders as an accountant makes them: the invoices due, F5 on one of them, the batch for the
bank with its questions, and the bank's file in the bank folder."""

import os
import shutil
import tempfile
import unittest

import driver
from harness import MAIN_WINDOW, E2ETestCase

SUPPLIER = "Dodavatel"


class PaymentOrderFlows(E2ETestCase):
    def test_batch_for_the_bank(self):
        self.db = self.database("e2e/orders.sql", "payments/toorder.sql")
        bank = tempfile.mkdtemp(prefix="dorva-e2e-kb-")
        self.addCleanup(shutil.rmtree, bank, True)
        self.folder = self.program_folder(self.db, sections={"TForm1": {"RxSpinEdit1_Value": "2025"},
                                                             "Fmozno": {"DirectoryEdit4_Text": bank}})
        self.app = self.start(self.folder, "dorva")
        self.app.window(MAIN_WINDOW)

        self.app.menu("Banka", "Příkaz k úhradě")
        window = self.app.window("Vytvoření příkazu k úhradě")
        self.assertEqual(driver.unnamed_controls(window), [])
        grid = window.find("table", "faktury k úhradě")
        table = driver.wait_column(grid, SUPPLIER, ["Beta Doprava", "Gama bez účtu", "Delta"])

        # F5 on the first invoice orders what is left of it.
        table.click_row(table.row_where(SUPPLIER, "Beta Doprava"))
        driver.press_key("F5")
        window.find("label", "1 000,00")

        # A Monday as the payment date, then the batch: the question, the bank file, "zapsano".
        window.find("spin button", "datum splatnosti příkazu").set_text("15.06.2026")
        window.find("push button", "soubor pro banku").click()
        box = self.app.message_box()
        self.assertIn("počet 1 částka 1 000,00  CZK", box.text)
        box.answer("OK")
        box = self.app.message_box("Příkaz k úhradě")
        self.assertEqual(box.text, "abo.kpc")
        box.answer("OK")
        box = self.app.message_box()
        self.assertEqual(box.text, "zapsano")
        box.answer("OK")

        self.assertEqual(self.db.sql("SELECT PORCIS, CASTKA, ZAPLATIT FROM saldo_prikaz WHERE PRIKAZCISLO = 3"),
                         [["202400002", "1000.00", "2026-06-15"]])
        files = os.listdir(bank)
        self.assertEqual(len(files), 1)
        self.assertTrue(files[0].startswith("0100_") and files[0].endswith(".kpc"))
        driver.wait_column(grid, SUPPLIER, ["Gama bez účtu", "Delta"])
        window.find("push button", "zpět").click()
        self.quit_main_window()


if __name__ == "__main__":
    unittest.main()
