"""A bank statement imported as an accountant imports it: the folder of statements typed, "Načíst",
the listed files exported to CSV from the list's context menu, the file chosen, "Zpracovat", the
review printed by the print program, the question, the payment booked against its invoice and the
file moved to the archive; the same statement refused when it comes again."""

import os
import re
import shutil
import unittest

import driver
import gpc
from harness import E2ETestCase


class StatementFlows(E2ETestCase):
    def test_statement_file_is_reviewed_booked_and_archived(self):
        self.open_main_window("e2e/orders.sql", "payments/saldo.sql")
        source = os.path.join(self.temp_folder(), "výpisy banky")
        os.makedirs(source)
        statement = gpc.write(os.path.join(source, "vypis012.GPC"), [
            gpc.header("0000000123456789", "012", "010723"),
            gpc.item("0230100224", "000000250050", "Beta a.s. Plzeň", "010723")])
        with open(os.path.join(source, "poznamky.txt"), "w", encoding="utf-8") as f:
            f.write("not a statement")

        self.app.menu("Banka", "Úhrada z banky")
        window = self.app.window("Zpracování výpisu z banky")
        self.assertEqual(driver.unnamed_controls(window), [])
        window.find("text", "složka výpisů").type(source)
        window.find("push button", "Načíst").click()
        files = window.find("list", "soubory výpisů")
        # The listed files into a CSV file from the list's context menu, like any grid.
        files.find("list item", "vypis012.GPC").context_menu().find("menu item", "Export do CSV…").click()
        listed = os.path.join(self.temp_folder(), "soubory.csv")
        self.app.window("Export do CSV").find(
            "text", re.compile(r"^(Název souboru|File name):?$")).type(listed, enter=True)
        driver.wait_until(lambda: os.path.exists(listed), "the exported list")
        with open(listed, "rb") as f:
            self.assertEqual(f.read(), "\ufeffsoubory výpisů\r\nvypis012.GPC\r\n".encode("utf-8"))
        files.find("list item", "vypis012.GPC").click()
        window.find("push button", "Zpracovat").click()

        # The print program shows what the statement pays before anything is booked.
        review = self.folder.preview_text("vypis1.pdf")
        self.assertIn("2 500,50", review)
        self.assertIn("230100224", review)
        box = self.app.message_box("Potvrzení")
        self.assertEqual(box.text, "Zpracovat tento soubor ?")
        self.assertEqual(self.db.sql("SELECT COUNT(*) FROM saldo_b WHERE VS LIKE '%230100224'"), [["0"]])
        box.answer("OK")
        box = self.app.message_box("Informace")
        self.assertEqual(box.text, "soubor z banky zpracován")
        box.answer("OK")

        self.assertEqual(self.db.sql("SELECT VS, D, CISLOVYPISU, DATUMVY FROM saldo_b WHERE VS LIKE '%230100224'"),
                         [["0230100224", "2500.50", "12", "2023-07-01"]])
        self.assertEqual(self.db.sql("SELECT UHRADA FROM fakt WHERE CFAKT = '230100224'"), [["2500.50"]])
        self.assertFalse(os.path.exists(statement))
        self.assertTrue(os.path.isfile(self.folder.file("GPC_ZAL/vypis012.GPC")))
        driver.wait_until(lambda: not files.has("list item"), "the list of files emptied")

        # The same statement once more: refused before the review, nothing booked twice.
        shutil.copy(self.folder.file("GPC_ZAL/vypis012.GPC"), statement)
        window.find("push button", "Načíst").click()
        files.find("list item", "vypis012.GPC").click()
        window.find("push button", "Zpracovat").click()
        box = self.app.message_box("Chyba")
        self.assertIn("byl již zpracován", box.text)
        self.assertEqual(box.buttons, ["Storno"])
        box.answer("Storno")
        self.assertEqual(self.db.sql("SELECT COUNT(*) FROM saldo_b WHERE VS LIKE '%230100224'"), [["1"]])
        self.assertTrue(os.path.exists(statement))
        window.find("push button", "Zpět").click()
        self.quit_main_window()
        self.assertIn("DirectoryEdit1_Text=" + source, self.folder.read_ini())


if __name__ == "__main__":
    unittest.main()
