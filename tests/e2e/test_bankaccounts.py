"""The firm's bank accounts and rates as an accountant keeps them: a bank's name corrected in the
grid, the euro rate fetched from the Czech National Bank (a local HTTPS server with a test CA in its
place), the grid saved."""

import datetime
import os
import unittest

import driver
from harness import FIXTURES, E2ETestCase

TITLE = "Baknovní účty, měna, kurz"


class BankAccountFlows(E2ETestCase):
    def test_bank_name_and_euro_rate_saved(self):
        site = self.https_site()
        with open(os.path.join(FIXTURES, "invoicing", "cnb_denni_kurz.txt"), "rb") as f:
            site.put("/cnb/denni_kurz.txt", f.read())
        self.open_main_window("e2e/orders.sql", "payments/saldo.sql", sections={
            "Kurzy": {"URL": site.url + "/cnb/denni_kurz.txt", "CAFile": site.ca_file}})

        self.app.menu("Číselníky", "Kurz, měny")
        window = self.app.window(TITLE)
        self.assertEqual(driver.unnamed_controls(window), [])
        grid = window.find("table", "Bankovní účty")
        table = driver.wait_column(grid, "MENA", ["CZK", "EUR"])
        self.assertEqual(table.column("KURZ"), ["1", "25,125"])

        table.cell_node(table.row_where("MENA", "CZK"), "BANKA").click(double=True)
        driver.type_keys("Česká spořitelna", replace=True, enter=True)
        window.find("push button", "kurz ČNB").click()
        driver.wait_column(grid, "KURZ", ["1", "24,335"])
        today = datetime.date.today().strftime("%d.%m.%Y")
        self.assertEqual(site.requests(), [f"/cnb/denni_kurz.txt?date={today}"])
        self.assertEqual(self.db.sql("SELECT KURZ FROM faktbu WHERE MENA = 'EUR'"), [["25.125000"]])

        window.find("push button", "Uložit").click()
        driver.wait_until(lambda: all(w.name != TITLE for w in self.app.windows()), "the window to close")
        self.assertEqual(self.db.sql("SELECT BANKA, MENA, KURZ FROM faktbu ORDER BY id"),
                         [["Česká spořitelna", "CZK", "1.000000"], ["Banka", "EUR", "24.335000"]])
        self.quit_main_window()


if __name__ == "__main__":
    unittest.main()
