"""Customer payments as an accountant records them: the issued-invoice balance with its totals, a
payment entered for the current invoice from the balance, the invoice shown paid afterwards."""

import driver
from harness import E2ETestCase


class BalanceFlows(E2ETestCase):
    def test_payment_from_the_balance(self):
        self.open_main_window()
        self.db.sql("INSERT INTO fakt (CFAKT, ODB1, VYSTAVENI, ZAOK, SUMA_FA, MENA) VALUES "
                    "('250100031', 'Alfa s.r.o.', '2025-03-01', 1210.50, 1210.50, 'CZK'), "
                    "('250100032', 'Beta GmbH', '2025-03-02', 400, 400, 'EUR')")

        self.app.menu("Banka", "Saldo VF")
        window = self.app.window("vydané faktury")
        self.assertEqual(driver.unnamed_controls(window), [])
        window.find("push button", "1 211 CZK  400 EUR")
        grid = window.find("table", "vydané faktury")
        table = driver.wait_column(grid, "CFAKT", ["250100031", "250100032"])
        table.click_row(table.row_where("CFAKT", "250100031"))
        window.find("push button", "zápis úhrady").click()

        dialog = self.app.window("zápis úhrady vydané faktury")
        self.assertEqual(driver.unnamed_controls(dialog), [])
        self.assertEqual(dialog.find("text", "VS").text, "250100031")
        driver.press_key("Tab")
        driver.wait_until(lambda: dialog.find("text", "odběratel").text == "Alfa s.r.o.", "the invoice found")
        self.assertEqual(dialog.find("text", "částka úhrady").text, "1 210,50")
        dialog.find("push button", "úhrada").click()
        driver.wait_until(lambda: dialog.find("text", "odběratel").text == "", "the fields emptied")
        dialog.find("push button", "zpět").click()

        self.assertEqual(self.db.sql("SELECT VS, D FROM saldo_b"), [["250100031", "1210.50"]])
        driver.wait_column(grid, "uhrazeno", ["1 210,50", "0,00"])
        window.find("push button", "zpět").click()
        self.quit_main_window()
