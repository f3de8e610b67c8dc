"""A carrier abroad paid in EUR: the received invoice in EUR of an EU carrier, its payment order on
the firm's EUR account, and the SEPA file (pain.001.001.03) in the bank folder, read back and
checked against the official schema."""

import datetime
import os
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

import driver
from harness import MAIN_WINDOW, E2ETestCase

NUMBER = "číslo"
SUPPLIER = "Dodavatel"
NS = {"p": "urn:iso:std:iso:20022:tech:xsd:pain.001.001.03"}
XSD = os.path.join(os.path.dirname(__file__), "..", "fixtures", "payments", "pain.001.001.03.xsd")


def next_weekday(day):
    while day.weekday() >= 5:
        day += datetime.timedelta(days=1)
    return day


class SepaFlows(E2ETestCase):
    def test_eur_invoice_of_an_eu_carrier_paid_by_sepa_file(self):
        self.db = self.database("e2e/orders.sql", "e2e/sepa.sql")
        bank = tempfile.mkdtemp(prefix="dorva-e2e-sepa-")
        self.addCleanup(shutil.rmtree, bank, True)
        self.folder = self.program_folder(self.db, sections={"TForm1": {"RxSpinEdit1_Value": "2025"},
                                                             "Firma": {"Nazev": "Spedice Halux s.r.o."},
                                                             "Fmozno": {"DirectoryEdit4_Text": bank}})
        self.db.sql("UPDATE obj SET CISLOFAKT = '250100007', NC = 1000, MENA = 'EUR', KURZ = 25, D_id = 41, "
                    "D_ADRESA = 'Müller & Söhne GmbH, Köln' WHERE CISLOC = '202500002'")
        self.app = self.start(self.folder, "dorva")
        window = self.app.window(MAIN_WINDOW)

        # The carrier's invoice in EUR, its IBAN taken from the carrier's address book row.
        grid = window.find("table", "objednávky")
        table = driver.wait_column(grid, NUMBER, ["3", "2", "1"])
        table.click_row(table.row_where(NUMBER, "2"))
        self.app.menu("Hlavní nabídka", "Přijatá faktura")
        dialog = self.app.window("Přijatá faktura")
        self.assertEqual(dialog.find("text", "IBAN účtu").text, "DE89370400440532013000")
        dialog.find("text", "VS").type("RE-2025/17")
        dialog.find("check box", lambda n: n.startswith("účet zkontrolován")).click()
        dialog.find("push button", "zapsat fakturu").click()
        driver.wait_until(lambda: self.db.sql("SELECT CFAKT, MENA, IBAN, NCSD FROM pri_fakt WHERE CISLOC = '202500002'")
                          == [["RE-2025/17", "EUR", "DE89370400440532013000", "1210.00"]], "the received invoice")

        # The payment order on the EUR account: the invoice listed, F5 orders all of it.
        self.app.menu("Banka", "Příkaz k úhradě")
        order = self.app.window("Vytvoření příkazu k úhradě")
        self.assertEqual(driver.unnamed_controls(order), [])
        bank_choice = order.find("combo box", "KB CZK")  # a combo box reads as its current text
        bank_choice.click()
        bank_choice.find("list item", "KB EUR (EUR, SEPA)").click()
        order.find("label", "EUR")
        limit = datetime.date.today() + datetime.timedelta(days=120)
        order.find("spin button", "splatnost do").set_text(limit.strftime("%d.%m.%Y"))
        grid = order.find("table", "faktury k úhradě")
        table = driver.wait_column(grid, SUPPLIER, ["Müller & Söhne GmbH, Köln"])
        table.click_row(0)
        driver.press_key("F5")
        order.find("label", "1 210,00")
        pay = next_weekday(datetime.date.today() + datetime.timedelta(days=1))
        order.find("spin button", "datum splatnosti příkazu").set_text(pay.strftime("%d.%m.%Y"))
        order.find("push button", "soubor pro banku").click()
        box = self.app.message_box()
        self.assertIn("počet 1 částka 1 210,00  EUR", box.text)
        self.assertIn("banka KB EUR", box.text)
        box.answer("OK")
        box = self.app.message_box("Příkaz k úhradě")
        path = os.path.join(bank, "PRIKAZ1.xml")
        self.assertEqual(box.text, "Soubor SEPA pro banku: " + path)
        box.answer("OK")
        box = self.app.message_box()
        self.assertEqual(box.text, "zapsano")
        box.answer("OK")
        self.assertEqual(self.db.sql("SELECT PORCIS, CASTKA, MENA, IBAN, BIC FROM saldo_prikaz WHERE PRIKAZCISLO = 1"),
                         [["202500002", "1210.00", "EUR", "DE89370400440532013000", "COBADEFFXXX"]])
        order.find("push button", "zpět").click()
        self.quit_main_window()

        # The file read back: only it in the bank folder, valid by the schema, the payment as ordered.
        self.assertEqual(os.listdir(bank), ["PRIKAZ1.xml"])
        check = subprocess.run(["xmllint", "--noout", "--schema", XSD, path], capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stderr)
        root = ET.parse(path).getroot()
        text = lambda p: [e.text for e in root.findall(p, NS)]
        self.assertEqual(text(".//p:GrpHdr/p:MsgId"), ["PRIKAZ1"])
        self.assertEqual(text(".//p:GrpHdr/p:NbOfTxs"), ["1"])
        self.assertEqual(text(".//p:GrpHdr/p:CtrlSum"), ["1210.00"])
        self.assertEqual(text(".//p:PmtInf/p:ReqdExctnDt"), [pay.isoformat()])
        self.assertEqual(text(".//p:DbtrAcct/p:Id/p:IBAN"), ["CZ7601000000431234560217"])
        self.assertEqual(text(".//p:Dbtr/p:Nm"), ["Spedice Halux s.r.o."])
        self.assertEqual(text(".//p:CdtTrfTxInf/p:Amt/p:InstdAmt"), ["1210.00"])
        self.assertEqual(text(".//p:CdtTrfTxInf/p:CdtrAgt/p:FinInstnId/p:BIC"), ["COBADEFFXXX"])
        self.assertEqual(text(".//p:CdtTrfTxInf/p:Cdtr/p:Nm"), ["Muller + Sohne GmbH, Koln"])
        self.assertEqual(text(".//p:CdtTrfTxInf/p:CdtrAcct/p:Id/p:IBAN"), ["DE89370400440532013000"])
        self.assertEqual(text(".//p:CdtTrfTxInf/p:RmtInf/p:Ustrd"), ["RE-2025/17"])
        self.assertEqual(text(".//p:PmtInf/p:ChrgBr"), ["SLEV"])
        self.assertEqual(self.db.sql("SELECT SOUBOR IS NOT NULL, ZAPSANO IS NOT NULL FROM saldo_prikaz_sepa "
                                     "WHERE PRIKAZCISLO = 1"), [["1", "1"]])


if __name__ == "__main__":
    unittest.main()
