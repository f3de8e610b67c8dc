"""The invoice e-mailed from the order list: "email FaV+DL" on an invoiced order, the payer's
addresses ticked, the message sent to a local SMTP server with implicit TLS and login, what the
server received (the invoice PDF and its ISDOC file), and the dispatch recorded on the invoice;
a send the server refuses leaves the window open with "Email neodeslán !"; on a fresh install both
e-mail files are made with their defaults."""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import driver
from harness import MAIN_WINDOW, SOURCE, E2ETestCase, HttpsSite

NUMBER = "číslo"
USER = "faktury@dorva.test"
PASSWORD = "Tajne-heslo 42"
WINDOW = "odeslání e-mailu s fakturou a DL"


class SmtpsServer:
    """tests/documents/smtps_server.py with certificates of a test CA made for it; the messages it
    accepted as the JSON records it writes."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="dorva-e2e-smtp-")
        certs = os.path.join(self.root, "certs")
        subprocess.run(["/bin/sh", os.path.join(SOURCE, "tests", "support", "https", "make_test_certs.sh"), certs],
                       check=True, capture_output=True, timeout=60)
        self.ca_file = os.path.join(certs, "ca.pem")
        self.out = os.path.join(self.root, "out")
        os.makedirs(self.out)
        self._process = subprocess.Popen(
            [sys.executable, os.path.join(SOURCE, "tests", "documents", "smtps_server.py"),
             "--cert", os.path.join(certs, "server.pem"), "--key", os.path.join(certs, "server.key"),
             "--user", USER, "--password", PASSWORD, "--out", self.out],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
        first = self._process.stdout.readline().decode().split()
        if len(first) != 2 or first[0] != "PORT":
            self.stop()
            raise RuntimeError("the SMTPS test server did not start")
        self.port = int(first[1])

    def messages(self):
        out = []
        for n in range(1, 100):
            path = os.path.join(self.out, f"{n}.json")
            if not os.path.exists(path):
                return out
            with open(path, encoding="utf-8") as f:
                out.append(json.load(f))
        return out

    # Ends the server and removes its folder, as the HTTPS site does (same _process and root).
    stop = HttpsSite.stop


class EmailFlows(E2ETestCase):
    def open_with_email(self, password=PASSWORD, files=True):
        self.server = SmtpsServer()
        self.addCleanup(self.server.stop)
        self.db = self.database("e2e/orders.sql", "e2e/email.sql")
        self.documents = tempfile.mkdtemp(prefix="dorva-e2e-fav-")
        self.addCleanup(shutil.rmtree, self.documents, True)
        self.folder = self.program_folder(self.db, sections={
            "TForm1": {"RxSpinEdit1_Value": "2025"},
            "Fmozno": {"DirectoryEdit2_Text": self.documents, "DirectoryEdit3_Text": self.documents},
            "Firma": {"Nazev": "Dorva Spedice s.r.o.", "ICO": "12345678", "DIC": "CZ12345678"}})
        if files:
            with open(self.folder.file("email.ini"), "w", encoding="cp1250", newline="\r\n") as f:
                f.write(f"[email]\nemail={USER}\njmeno=Dorva Spedice\nsmtp=localhost\nheslo={password}\n"
                        f"port={self.server.port}\n")
            with open(self.folder.file("email_txt.ini"), "w", encoding="utf-8") as f:
                f.write("Dobrý den,\nv příloze zasíláme fakturu.\n")
        self.app = self.start(self.folder, "dorva", env={"DORVA_EMAIL_CA": self.server.ca_file})
        main = self.app.window(MAIN_WINDOW)
        table = driver.wait_column(main.find("table", "objednávky"), NUMBER, ["3", "2", "1"])
        table.click_row(table.row_where(NUMBER, "2"))
        button = main.find("push button", "email FaV+DL")
        driver.wait_until(lambda: button.enabled, "email FaV+DL enabled for the invoiced order")
        button.click()
        return self.app.window(WINDOW)

    def test_invoice_mailed_with_its_isdoc_file(self):
        window = self.open_with_email()
        self.assertEqual(driver.unnamed_controls(window), [])
        window.find("label", "odeslání e-mailu pro Plátce Beta")
        self.assertEqual(window.find("text", "adresa 1").text, "ucetni@beta.test")
        self.assertTrue(window.find("check box", "email 1").checked)
        self.assertEqual(window.find("text", "předmět").text, "fa250100007")
        isdoc = window.find("check box", "přiložit ISDOC")
        self.assertTrue(isdoc.checked)
        window.find("check box", "email 3").click()
        window.find("push button", "Odeslat").click()
        driver.wait_until(lambda: not any(w.acc.name == WINDOW for w in self.app.windows()),
                          "the e-mail window to close after the send")

        messages = driver.wait_until(lambda: self.server.messages() or None, "the message on the server")
        self.assertEqual(len(messages), 1)
        m = messages[0]
        self.assertEqual(m["login"], USER)
        self.assertEqual(m["to"], ["ucetni@beta.test", "reditel@beta.test"])
        self.assertEqual(m["subject"], "fa250100007")
        parts = m["parts"]
        self.assertEqual([p["filename"] for p in parts], ["fa250100007.pdf", "fa250100007.isdoc", None])
        self.assertEqual(base64.b64decode(parts[0]["data"]), b"%PDF-1.4 faktura 250100007")
        self.assertEqual(parts[1]["type"], "application/xml")
        with open(os.path.join(self.documents, "fa250100007.isdoc"), "rb") as f:
            self.assertEqual(base64.b64decode(parts[1]["data"]), f.read())
        self.assertIn(b"<PayableAmount>26620.00</PayableAmount>", base64.b64decode(parts[1]["data"]))

        [[pozn, sent]] = self.db.sql("SELECT POZN, ODESLANO IS NOT NULL FROM fakt WHERE CFAKT = '250100007'")
        self.assertEqual(sent, "1")
        lines = pozn.replace("\\n", "\n").splitlines()
        self.assertEqual(lines[:6], ["Odeslání e-mailu 250100007", "na adresy", "ucetni@beta.test",
                                     "reditel@beta.test", "příloha fa250100007.pdf", "příloha fa250100007.isdoc"])
        self.quit_main_window()

    def test_fresh_install_makes_both_files_and_opens_the_window_whole(self):
        window = self.open_with_email(files=False)
        window.find("label", "odeslání e-mailu pro Plátce Beta")
        self.assertFalse(any(w.role == "alert" for w in self.app.windows()))
        _, _, width, height = window.extents()
        self.assertGreater(width, 300)
        self.assertGreater(height, 200)
        with open(self.folder.file("email_txt.ini"), encoding="utf-8") as f:
            self.assertEqual(f.read().replace("\r\n", "\n"),
                             "Dobrý den,\n\nv příloze Vám zasíláme fakturu za přepravu.\n\nS pozdravem\n"
                             "Dorva Spedice s.r.o.\n")
        with open(self.folder.file("email.ini"), encoding="cp1250") as f:
            self.assertEqual(f.read().splitlines(),
                             ["[email]", "email=", "jmeno=Dorva Spedice s.r.o.", "smtp=", "heslo=", "port=465"])
        self.assertEqual(os.stat(self.folder.file("email.ini")).st_mode & 0o777, 0o600)
        # Sending without a server says what to fill in and sends nothing.
        window.find("push button", "Odeslat").click()
        box = self.app.message_box()
        self.assertEqual(box.text, "V souboru email.ini chybí server odchozí pošty (smtp). Doplňte ho v "
                                   "„Nastavení programu“ tlačítkem „nastavení e-mailu“.")
        box.answer("OK")
        self.assertEqual(self.server.messages(), [])
        window.find("push button", "Zpět").click()
        self.quit_main_window()

    def test_refused_login_keeps_the_window(self):
        window = self.open_with_email(password="spatne")
        window.find("check box", "přiložit ISDOC").click()
        window.find("push button", "Odeslat").click()
        box = self.app.message_box()
        self.assertEqual(box.text, "Email neodeslán !")
        box.answer("OK")
        send = window.find("push button", "Odeslat")
        self.assertFalse(send.enabled)
        self.assertEqual(self.server.messages(), [])
        self.assertEqual(self.db.sql("SELECT ODESLANO IS NULL, POZN FROM fakt WHERE CFAKT = '250100007'"),
                         [["1", ""]])
        self.assertFalse(os.path.exists(os.path.join(self.documents, "fa250100007.isdoc")))
        window.find("push button", "Zpět").click()
        driver.wait_until(lambda: not any(w.acc.name == WINDOW for w in self.app.windows()),
                          "the e-mail window to close")
        self.quit_main_window()


if __name__ == "__main__":
    unittest.main()
