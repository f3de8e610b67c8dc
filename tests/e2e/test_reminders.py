"""Reminders of overdue invoices: "Banka" -> "Upomínky" lists the invoices past their due date, the
batch sends the 1st reminder to every payer with an address through a local SMTP server with
implicit TLS, the PDF it carries is read back with pdftotext and its interest checked against the
figures worked by hand, and the same run again the same day sends nothing."""

import base64
import os
import subprocess
import tempfile
import unittest

import driver
from harness import MAIN_WINDOW, E2ETestCase
from test_email import PASSWORD, USER, SmtpsServer

WINDOW = "Upomínky"


class ReminderFlows(E2ETestCase):
    def test_batch_sends_once_with_the_interest_worked_by_hand(self):
        self.server = SmtpsServer()
        self.addCleanup(self.server.stop)
        self.db = self.database("e2e/orders.sql", "e2e/reminders.sql")
        self.folder = self.program_folder(self.db, sections={
            "TForm1": {"RxSpinEdit1_Value": "2025"},
            "Firma": {"Nazev": "Dorva Spedice s.r.o.", "ICO": "12345678", "DIC": "CZ12345678"}})
        with open(self.folder.file("email.ini"), "w", encoding="cp1250", newline="\r\n") as f:
            f.write(f"[email]\nemail={USER}\njmeno=Dorva Spedice\nsmtp=localhost\nheslo={PASSWORD}\n"
                    f"port={self.server.port}\n")
        self.app = self.start(self.folder, "dorva", env={"DORVA_EMAIL_CA": self.server.ca_file})
        self.app.window(MAIN_WINDOW)
        self.app.menu("Banka", "Upomínky")
        window = self.app.window(WINDOW)
        self.assertEqual(driver.unnamed_controls(window), [])
        list_node = window.find("table", "faktury po splatnosti")
        grid = driver.wait_column(list_node, "Faktura", ["250100011", "250100012", "250100013"])
        self.assertEqual(grid.column("Zbývá"), ["36 500,00", "7 300,00", "5 000,00"])
        self.assertEqual(grid.column("Dní po splatnosti"), ["30", "30", "10"])

        window.find("push button", "odeslat všem").click()
        box = self.app.message_box()
        self.assertEqual(box.text, "1. upomínka: odeslat e-mailem všem plátcům ze seznamu (2)?")
        box.answer("Ano")
        box = self.app.message_box()
        self.assertEqual(box.text, "odesláno 1, bez e-mailu 1, chyba 0")
        box.answer("OK")
        driver.wait_column(list_node, "Upomínka", ["1", "1", ""])

        [m] = self.server.messages()
        self.assertEqual(m["login"], USER)
        self.assertEqual(m["to"], ["ucetni@alfa.test"])
        self.assertEqual(m["subject"], "1. upomínka – neuhrazené faktury – Dorva Spedice s.r.o.")
        [pdf, text] = m["parts"]
        self.assertRegex(pdf["filename"], r"^upom\d+\.pdf$")
        self.assertIn("Dobrý den,", base64.b64decode(text["data"]).decode("utf-8"))
        with tempfile.NamedTemporaryFile(suffix=".pdf") as f:
            f.write(base64.b64decode(pdf["data"]))
            f.flush()
            printed = subprocess.run(["pdftotext", f.name, "-"], capture_output=True, check=True,
                                     timeout=60).stdout.decode("utf-8")
        printed = " ".join(printed.replace("\u00a0", " ").split())
        # 36 500,00 x 12 % x 30 / 365 = 360,00; 7 300,00 x 12 % x 30 / 365 = 72,00.
        for expected in ["1. upomínka", "Alfa Trans s.r.o.", "250100011 ", " 36 500,00 30 12,00 360,00 36 860,00",
                         " 7 300,00 30 12,00 72,00 7 372,00", "K úhradě celkem: 44 232,00 CZK", "2000145399/0800"]:
            self.assertIn(expected, printed)
        self.assertEqual(self.db.sql("SELECT UROVEN, ZPUSOB, CELKEM, ODESLANO IS NOT NULL FROM upominky"),
                         [["1", "e-mail", "44232.00", "1"]])

        # The same run again today: nothing goes out twice.
        window.find("push button", "odeslat všem").click()
        self.app.message_box().answer("Ano")
        box = self.app.message_box()
        self.assertEqual(box.text, "odesláno 0, bez e-mailu 1, chyba 0, již upomenuto dříve 1")
        box.answer("OK")
        self.assertEqual(len(self.server.messages()), 1)
        self.assertEqual(self.db.sql("SELECT COUNT(*) FROM upominky_fa"), [["2"]])
        window.find("push button", "zpět").click()
        self.quit_main_window()


if __name__ == "__main__":
    unittest.main()
