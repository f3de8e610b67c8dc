"""The VAT register check of a payment order: a domestic carrier the register (a local HTTPS peer
answering as the tax administration's service does) marks unreliable is asked about when its
invoice goes into the batch, and the answer is kept with the batch."""

import os
import shutil
import tempfile
import unittest

import driver
from harness import MAIN_WINDOW, SOURCE, E2ETestCase

SUPPLIER = "Dodavatel"


class VatRegisterFlows(E2ETestCase):
    def test_unreliable_carrier_asked_about_in_the_batch(self):
        site = self.https_site()
        with open(os.path.join(SOURCE, "tests", "fixtures", "partners", "vat", "register_ok.xml"), "rb") as f:
            site.put("/registr", f.read())
        self.db = self.database("e2e/orders.sql", "payments/toorder.sql")
        self.db.sql("INSERT INTO dopravce (id, RAAL, ADRESA, UCET, DIC) "
                    "VALUES (70, 'BET', 'Beta Doprava', '19-2000145399/0800', 'CZ12345678')")
        self.db.sql("UPDATE pri_fakt SET D_id = 70 WHERE CISLOC = '202400002'")
        bank = tempfile.mkdtemp(prefix="dorva-e2e-kb-")
        self.addCleanup(shutil.rmtree, bank, True)
        self.folder = self.program_folder(self.db, sections={
            "TForm1": {"RxSpinEdit1_Value": "2025"},
            "Fmozno": {"DirectoryEdit4_Text": bank},
            "RegistrDPH": {"URL": site.url + "/registr", "CAFile": site.ca_file}})
        self.app = self.start(self.folder, "dorva")
        self.app.window(MAIN_WINDOW)

        self.app.menu("Banka", "Příkaz k úhradě")
        window = self.app.window("Vytvoření příkazu k úhradě")
        grid = window.find("table", "faktury k úhradě")
        table = driver.wait_column(grid, SUPPLIER, ["Beta Doprava", "Gama bez účtu", "Delta"])
        table.click_row(table.row_where(SUPPLIER, "Beta Doprava"))
        driver.press_key("F5")
        window.find("label", "1 000,00")
        window.find("spin button", "datum splatnosti příkazu").set_text("15.06.2026")
        window.find("push button", "soubor pro banku").click()

        # The register's answer: unreliable; asked before the batch's own question.
        box = self.app.message_box()
        self.assertIn("Beta Doprava", box.text)
        self.assertIn("CZ12345678 je nespolehlivý plátce DPH (ověřeno ", box.text)
        self.assertIn("Zaplatit přesto?", box.text)
        box.answer("Ano")
        box = self.app.message_box()
        self.assertIn("počet 1 částka 1 000,00  CZK", box.text)
        box.answer("OK")
        box = self.app.message_box("Příkaz k úhradě")
        self.assertEqual(box.text, "abo.kpc")
        box.answer("OK")
        box = self.app.message_box()
        self.assertEqual(box.text, "zapsano")
        box.answer("OK")

        self.assertEqual(self.db.sql("SELECT PORCIS, CASTKA FROM saldo_prikaz WHERE PRIKAZCISLO = 3"),
                         [["202400002", "1000.00"]])
        self.assertEqual(self.db.sql("SELECT PRIKAZCISLO, DIC, DODAVATEL, ZAPLATIT, STANICE FROM prikaz_dph_souhlas"),
                         [["3", "CZ12345678", "Beta Doprava", "A", "DU"]])
        self.assertEqual(self.db.sql("SELECT DIC, STATUS FROM registr_dph"), [["CZ12345678", "ANO"]])
        self.assertEqual(site.requests(), ["/registr"])
        window.find("push button", "zpět").click()
        self.quit_main_window()


if __name__ == "__main__":
    unittest.main()
