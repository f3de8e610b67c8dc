"""The address books as a dispatcher keeps them: a new payer typed in with its one-line address, and a
carrier's code corrected, limited to three characters."""

import unittest

import driver
from harness import E2ETestCase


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


if __name__ == "__main__":
    unittest.main()
