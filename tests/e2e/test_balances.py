"""Balances as an accountant keeps them: the issued-invoice balance with its totals, a payment
entered for the current invoice from the balance, the invoice shown paid afterwards, marked
invoices in the short printed list; the received-invoice balance with its lines, the unpaid ones
and their printed list."""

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

    def test_marked_invoices_printed_in_the_short_list(self):
        self.open_main_window("e2e/orders.sql", "payments/saldo.sql")
        self.app.menu("Banka", "Saldo VF")
        window = self.app.window("vydané faktury")
        grid = window.find("table", "vydané faktury")
        table = driver.wait_column(grid, "CFAKT", ["230100223", "230100224", "230100225", "230100226", "230100227"])
        # Only the listed columns; Czech dates, amounts and rates under LANG=C.UTF-8.
        self.assertNotIn("id", table.columns())
        self.assertEqual(table.columns()[-1], "IBAN")
        gama = table.row_where("CFAKT", "230100225")
        self.assertEqual(table.cell(gama, "VYSTAVENI"), "20.3.2023")
        self.assertEqual(table.cell(gama, "zaokrouhleno"), "400,00")
        self.assertEqual(table.cell(gama, "kurz"), "24,5")

        window.find("check box", "výběr pro tisk").click()
        table.cell_node(table.row_where("CFAKT", "230100224"), "CFAKT").click()
        table.cell_node(table.row_where("CFAKT", "230100226"), "CFAKT").click(ctrl=True)
        driver.wait_until(lambda: grid.table().selected_rows() == [1, 3], "two rows marked")
        window.find("push button", "tisk - zkrácený").click()
        text = self.folder.preview_text("sest4.pdf")
        for shown in ("Beta a.s.", "Delta Ltd"):
            self.assertIn(shown, text)
        for left_out in ("Alfa s.r.o.", "Gama GmbH", "Epsilon"):
            self.assertNotIn(left_out, text)
        driver.wait_until(lambda: not self.app.child_processes("fosk"), "the print program to end")
        window.find("push button", "zpět").click()
        self.quit_main_window()


class ReceivedBalanceFlows(E2ETestCase):
    def test_unpaid_received_invoices_listed_and_printed(self):
        self.open_main_window("e2e/orders.sql", "payments/saldo.sql")
        self.app.menu("Banka", "Saldo PF")
        window = self.app.window("přijaté faktury")
        self.assertEqual(driver.unnamed_controls(window), [])
        self.assertFalse(window.has("push button", "tisk - zkrácený"))
        grid = window.find("table", "přijaté faktury")
        table = driver.wait_column(grid, "VS", ["D-77", "D-78"])
        window.find("push button", "800 CZK  300 EUR")
        table.click_row(table.row_where("VS", "D-78"))
        driver.wait_column(window.find("table", "řádky faktury"), "TEXT", ["Brno - Wien"])

        # Only the unpaid ones: D-78 was paid from a statement.
        window.find("combo box", "vše").click()  # a combo box reads as its current text
        self.app.node.find("list item", "jen neuhrazené").click()
        driver.wait_column(grid, "VS", ["D-77"])
        window.find("push button", "800 CZK  0 EUR").click()
        text = self.folder.preview_text("sest3.pdf")
        self.assertIn("Zeta doprava", text)
        self.assertNotIn("Alef doprava", text)
        driver.wait_until(lambda: not self.app.child_processes("fosk"), "the print program to end")
        window.find("push button", "zpět").click()
        self.quit_main_window()
