"""Carriers' invoices as an accountant handles them: the received invoice of an order with the IBAN of
its account (Escape on the half-typed invoice asks before dropping it), and the payment order: the invoices due, F5 on one of them, the batch for the bank
with its questions, and the bank's file in the bank folder."""

import os
import shutil
import tempfile
import unittest

import driver
from harness import MAIN_WINDOW, E2ETestCase

SUPPLIER = "Dodavatel"
NUMBER = "číslo"


class CarrierInvoiceFlows(E2ETestCase):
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
        # "opis": the listing's preview (dorva's listings module) of the invoices to order.
        window.find("push button", "opis").click()
        listing = self.folder.preview_text("prik1.pdf").replace("\u00a0", " ")
        self.assertIn("Opis připraveného příkazu k úhradě", listing)
        self.assertIn("Beta Doprava", listing)
        window.find("push button", "soubor pro banku").click()
        box = self.app.message_box()
        self.assertIn("počet 1 částka 1 000,00  CZK", box.text)
        box.answer("OK")
        # The bank's files are written while "příprava příkazu" shows that it works.
        preparing = self.app.window("příprava příkazu")
        self.assertEqual(driver.unnamed_controls(preparing), [])
        self.assertTrue(preparing.has("label", "pracuji..."))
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

    def test_received_invoice_of_an_order(self):
        window = self.open_main_window()
        self.db.sql("UPDATE obj SET CISLOFAKT = '250100007', NC = 1000 WHERE CISLOC = '202500002'")
        window.find("push button", "aktualizuj").click()
        grid = window.find("table", "objednávky")
        table = driver.wait_column(grid, NUMBER, ["3", "2", "1"])
        table.click_row(table.row_where(NUMBER, "2"))

        self.app.menu("Hlavní nabídka", "Přijatá faktura")
        dialog = self.app.window("Přijatá faktura")
        self.assertEqual(driver.unnamed_controls(dialog), [])
        self.assertEqual(dialog.find("text", "celkem").text, "1 210,00")
        dialog.find("text", "VS").type("D-2025-17")
        # Escape with the symbol typed asks first; "Ne" keeps the window and what was typed.
        driver.press_key("Escape")
        box = self.app.message_box("Přijatá faktura")
        self.assertEqual(box.text, "Zahodit rozepsané změny?")
        box.answer("Ne")
        driver.wait_until(lambda: not self.app.boxes(), "the question to close")
        self.assertEqual(dialog.find("text", "VS").text, "D-2025-17")
        dialog.find("text", "účet").type("19-2000145399/0800")
        dialog.find("push button", "IBAN").click()
        driver.wait_until(lambda: dialog.find("text", "IBAN účtu").text == "CZ6508000000192000145399",
                          "the IBAN of the account")
        write = dialog.find("push button", "zapsat fakturu")
        self.assertFalse(write.enabled)
        dialog.find("check box", "účet zkontrolován").click()
        write.click()
        driver.wait_until(lambda: self.db.sql("SELECT CFAKT, IBAN, NCSD FROM pri_fakt WHERE CISLOC = '202500002'")
                          == [["D-2025-17", "CZ6508000000192000145399", "1210.00"]], "the received invoice")
        self.quit_main_window()


if __name__ == "__main__":
    unittest.main()
