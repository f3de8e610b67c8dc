"""A dispatcher's and an accountant's day, one step after the other as they do it: a new order
with a loading and an unloading place written while the list shows an earlier year, its invoice
made with "hromadný výběr" ticked and printed, the customer's payment entered through "Zápis
úhrady" and the invoice shown paid in the balance; then the carrier's invoice of the order and
its amount typed into the payment order. No box may follow a step that succeeded."""

import datetime
import os
import re

import driver
from harness import E2ETestCase

NUMBER = "číslo"
INVOICE = "číslo faktury"
SUPPLIER = "Dodavatel"


def pdf_ready(path):
    return os.path.exists(path) and driver.pdf_complete(path)


class DayFlows(E2ETestCase):
    def without_a_box(self, condition, what):
        """Waits for the condition; a message box shown meanwhile fails the flow with its text."""
        seen = driver.wait_until(lambda: "done" if condition() else self.app.boxes(), what)
        if seen != "done":
            self.fail(f"a box while waiting for {what}: {seen[0].title!r} {seen[0].text!r}")

    def test_order_invoice_print_payment_balance_and_payment_order(self):
        today = datetime.date.today()
        year = str(today.year)
        cfakt = f"{today.year % 100:02d}0100001"
        # The list kept in dorva.ini is of 2025, as an office leaves it.
        window = self.open_main_window("e2e/orders.sql", "e2e/orderentry.sql", "e2e/day.sql", year="2025")
        grid = window.find("table", "objednávky")
        driver.wait_column(grid, NUMBER, ["3", "2", "1"])

        # --- The order: carrier, payer, prices, one loading and one unloading place, "Zapsat".
        self.app.menu("Hlavní nabídka", "Nový doklad")
        editor = self.app.window(re.compile(r"^zadání OBJ – nová objednávka$"))
        editor.find("text", "Dopravce raal").type("ab12", enter=True)
        driver.wait_until(lambda: editor.find("text", "adresa dopravce").text == "Dopravce Květnový",
                          "the carrier found by its code")
        editor.find("text", "cena dopravce").type("25000")
        editor.find("push button", "vyhledat plátce").click()
        picker = self.app.window("vyhledat partnera")
        found = picker.find("table", "seznam")
        picker.find("text", "Vyhledat frázi").type("ŽĎÁR")
        driver.wait_column(found, 0, ["Žďárská doprava s.r.o. # 87654321"])
        picker.find("push button", "převzít").click()
        driver.wait_until(lambda: editor.find("text", "Plátce IČO").text == "87654321", "the payer taken")
        editor.find("text", "cena plátce").type("31000")
        editor.find("text", "místo nakládky").type("Praha")
        editor.find("push button", "vložit - přidat nakládky").click()
        editor.find("text", "místo vykládky").type("Berlin")
        editor.find("push button", "vložit - přidat vykládky").click()
        driver.wait_until(lambda: editor.find("table", "vykládky").table().row_count == 1, "the unloading stop")
        editor.find("push button", "Zapsat").click()

        # The order's PDF; the list then shows the order's year and stands on the new order.
        self.without_a_box(lambda: pdf_ready(self.folder.file("obj.pdf")), "the order's PDF")
        driver.wait_until(lambda: window.find("spin button", "Rok").text == year, "the list of the order's year")
        driver.wait_column(grid, NUMBER, ["1"])
        driver.wait_until(lambda: grid.table().current_row() == 0, "the cursor on the new order")
        cisloc = f"{year}00001"
        self.assertEqual(self.db.sql(f"SELECT CAST(PC AS CHAR), N_MISTO, V_MISTO FROM obj WHERE CISLOC = '{cisloc}'"),
                         [["31000.00", "Praha", "Berlin"]])

        # --- Its invoice, with "hromadný výběr" still ticked and the line marked, then its print.
        self.app.menu("Hlavní nabídka", "Generace faktury")
        dialog = self.app.window("Generace faktury")
        lines = dialog.find("table", "řádky faktury")
        driver.wait_column(lines, "č. OBJ", ["0001"])
        dialog.find("check box", "hromadný výběr").click()
        driver.wait_until(lambda: "v" in lines.table().columns(), "the marking column")
        lines.table().cell_node(0, "v").click()
        driver.wait_column(lines, "v", ["x"])
        dialog.find("push button", "vytvořit fakturu").click()
        box = self.app.message_box()
        self.assertEqual(box.text.splitlines(), ["Vytvořit fakturu?", "počet řádek 1"])
        box.answer("Ano")
        self.without_a_box(lambda: pdf_ready(self.folder.file("fa.pdf")), "the invoice's PDF")
        self.assertIn("37 510", driver.pdf_text(self.folder.file("fa.pdf")).replace("\u00a0", " "))
        self.without_a_box(lambda: grid.table().column(INVOICE) == [cfakt], "the invoice number in the list")
        self.assertEqual(self.db.sql("SELECT CFAKT, CAST(ZAOK AS CHAR) FROM fakt"), [[cfakt, "37510.00"]])

        # --- The customer's payment, from the list's order: the VS is its invoice's number.
        driver.wait_until(lambda: grid.table().current_row() == 0, "the cursor on the invoiced order")
        self.app.menu("Banka", "Zápis úhrady")
        entry = self.app.window("zápis úhrady vydané faktury")
        vs = entry.find("text", "VS")
        self.assertEqual(vs.text, cfakt)
        # An empty VS is left without a word.
        vs.type("")
        driver.press_key("BackSpace")
        driver.press_key("Tab")
        self.without_a_box(lambda: entry.find("text", "částka úhrady").focused, "the focus past the empty VS")
        vs.type(cfakt)
        driver.press_key("Tab")
        self.without_a_box(lambda: entry.find("text", "částka úhrady").text == "37 510,00", "the invoice found")
        entry.find("push button", "úhrada").click()
        booked = f"Zapsána úhrada 37 510,00 CZK k faktuře {cfakt}."
        self.without_a_box(lambda: entry.has("status bar", booked), "the payment named in the status line")
        self.assertEqual(self.db.sql("SELECT VS, CAST(D AS CHAR) FROM saldo_b"), [[cfakt, "37510.00"]])
        entry.find("push button", "zpět").click()

        # --- The balance shows the invoice paid.
        self.app.menu("Banka", "Saldo VF")
        balance = self.app.window("vydané faktury")
        paid = balance.find("table", "vydané faktury")
        driver.wait_until(lambda: paid.table().cell(paid.table().row_where("CFAKT", cfakt), "uhrazeno") == "37 510,00",
                          "the invoice paid in the balance")
        balance.find("push button", "zpět").click()

        # --- The carrier's invoice of the order, and its amount typed into the payment order.
        driver.wait_until(lambda: grid.table().current_row() == 0, "the cursor on the order")
        self.app.menu("Hlavní nabídka", "Přijatá faktura")
        received = self.app.window("Přijatá faktura")
        self.assertEqual(received.find("text", "celkem").text, "30 250,00")
        received.find("text", "VS").type("D-1")
        received.find("text", "účet").type("19-2000145399/0800")
        received.find("check box", re.compile("^účet zkontrolován")).click()
        received.find("push button", "zapsat fakturu").click()
        driver.wait_until(lambda: self.db.sql(f"SELECT CFAKT FROM pri_fakt WHERE CISLOC = '{cisloc}'") == [["D-1"]],
                          "the carrier's invoice written")

        self.app.menu("Banka", "Příkaz k úhradě")
        order = self.app.window("Vytvoření příkazu k úhradě")
        due = today + datetime.timedelta(days=90)
        order.find("spin button", "splatnost do").set_text(f"{due.day:02d}.{due.month:02d}.{due.year}")
        to_pay = order.find("table", "faktury k úhradě")
        table = driver.wait_column(to_pay, SUPPLIER, ["Dopravce Květnový"])
        table.cell_node(0, "příkaz F5").click()
        driver.wait_until(lambda: to_pay.focused, "the grid to take the keyboard")
        driver.type_keys("1000", enter=True)
        order.find("label", "1 000,00")
        # The grid keeps the keyboard and its row: F5 there orders the whole rest.
        driver.wait_until(lambda: to_pay.focused and to_pay.table().current_row() == 0,
                          "the grid to keep the keyboard and its row after the edit")
        driver.press_key("F5")
        order.find("label", "30 250,00")
        self.assertTrue(to_pay.focused)
        self.assertEqual(self.app.boxes(), [])
        order.find("push button", "zpět").click()
        self.quit_main_window()
