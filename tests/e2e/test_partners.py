"""The address books as a dispatcher keeps them: a new payer typed in with its one-line address, a
carrier's code corrected, limited to three characters, and a new payer filled in from the company
register by the look-up tool mi_ravo (the register and the insolvency list served by a local HTTPS
server with a test CA)."""

import os
import unittest

import driver
from harness import FIXTURES, E2ETestCase

REGISTER = "/ekonomicke-subjekty-v-be/rest/"


class AddressBookFlows(E2ETestCase):
    def test_new_payer_and_carrier_code(self):
        self.open_main_window("e2e/orders.sql", "e2e/partners.sql")

        self.app.menu("Číselníky", "Adresář - plátce")
        book = self.app.window("Číselník plátců")
        self.assertEqual(driver.unnamed_controls(book), [])
        book.find("push button", "Přidat").click()
        book.find("text", "IČO").type("12345678")
        book.find("text", "ADR1").type("Omega Trans s.r.o.")
        book.find("text", "ADR2").type("Zlín")
        book.find("push button", "dlouhá adresa na OBJ").click()
        self.assertEqual(driver.unnamed_controls(book), [])
        book.find("push button", "Zapsat").click()
        driver.wait_until(lambda: self.db.sql("SELECT ADRESA, DNI FROM platce WHERE ICO = '12345678'")
                          == [["Omega Trans s.r.o., Zlín", "60"]], "the new payer to be written")
        book.find("push button", "Zpět").click()
        driver.wait_until(lambda: all(w.name != "Číselník plátců" for w in self.app.windows()),
                          "the payer book to close")

        self.app.menu("Číselníky", "Adresář - dopravce")
        carriers = self.app.window("Číselník dopravců")
        carriers.find("push button", "Opravit").click()
        carriers.find("text", "RAAL").type("QWERT")
        carriers.find("push button", "Zapsat").click()
        driver.wait_until(lambda: self.db.sql("SELECT RAAL FROM dopravce WHERE id = 1") == [["QWE"]],
                          "the carrier's code to be written")
        carriers.find("push button", "Zpět").click()

        self.quit_main_window()

    def test_new_payer_filled_from_the_register(self):
        site = self.https_site()
        for path, fixture in ((REGISTER + "ekonomicke-subjekty/24681357", "firma_dph.json"),
                              (REGISTER + "ekonomicke-subjekty-vr/24681357", "rejstrik.json"),
                              ("/isir/ueu/vysledek_lustrace.do", "isir_bez.html")):
            with open(os.path.join(FIXTURES, "lookup", fixture), "rb") as f:
                site.put(path, f.read())
        self.open_main_window()
        self.folder.write_ini({"Servery": {"ARES": site.url, "ISIR": site.url, "CAFile": site.ca_file}},
                              name="mi_ravo.ini")

        self.app.menu("Číselníky", "Adresář - plátce")
        book = self.app.window("Číselník plátců")
        book.find("push button", "Přidat").click()
        book.find("text", "IČO").type("24681357")
        book.find("push button", "Ares").click()
        driver.wait_until(lambda: book.find("text", "ADR1").text == "Přeprava Žlutý kůň s.r.o.",
                          "the name from the register")
        self.assertEqual([book.find("text", f).text for f in ("DIČ", "ADR3", "PSČ", "ADR5")],
                         ["CZ24681357", "Křižíkova 1234/15a", "18600", "Praha 8"])
        self.assertEqual(len([t for t in site.requests() if t.startswith(REGISTER)]), 2)
        book.find("push button", "Zapsat").click()
        driver.wait_until(lambda: self.db.sql("SELECT ADR1, DIC, ADR5 FROM platce WHERE ICO = '24681357'")
                          == [["Přeprava Žlutý kůň s.r.o.", "CZ24681357", "Praha 8"]], "the payer written")
        book.find("push button", "Zpět").click()
        self.quit_main_window()


if __name__ == "__main__":
    unittest.main()
