"""The overview a manager reads at a glance: "Přehled" opened from the main menu for a year, the
numbers of one bar read in its table and checked against the database, a click on an ageing bar
opening "Saldo VF" on just those invoices, and a month of the table opening its orders in the
main list."""

import datetime
import re

import driver
from harness import E2ETestCase


class OverviewFlows(E2ETestCase):
    def test_bars_tables_and_the_lists_they_open(self):
        main = self.open_main_window()
        # Unpaid invoices 45 days after due (31–60) and one not yet due; one paid, not counted.
        self.db.sql("INSERT INTO fakt (CFAKT, ODB1, SPLATNOST, ZAOK, MENA, KURZ) VALUES "
                    "('250100041', 'Alfa s.r.o.', CURDATE() - INTERVAL 45 DAY, 1210.50, 'CZK', 1), "
                    "('250100042', 'Beta GmbH', CURDATE() - INTERVAL 40 DAY, 100, 'EUR', 25.5), "
                    "('250100043', 'Gama', CURDATE() + INTERVAL 3 DAY, 500, 'CZK', 1)")

        self.app.menu("Hlavní nabídka", "Přehled")
        window = self.app.window("Přehled")
        self.assertEqual(driver.unnamed_controls(window), [])
        window.find("spin button", "rok").set_text("2025")
        window.find("push button", "zobrazit").click()

        # The profit of March 2025 in the table beside its chart, against the database.
        profit = window.find("filler", "Zisk a provize po měsících")  # the chart with its table
        profit.find("page tab", "Tabulka").click()
        table_node = window.find("table", "Zisk a provize po měsících – tabulka")
        table = driver.wait_column(table_node, "měsíc", [f"{m}/2025" for m in range(1, 13)])
        march = table.row_where("měsíc", "3/2025")
        [[zisk, provize]] = self.db.sql("SELECT SUM(ZISK), SUM(PROVIZE) FROM obj "
                                        "WHERE DATUM BETWEEN '2025-03-01' AND '2025-03-31'")
        self.assertEqual(driver.plain(table.cell(march, "zisk CZK")), czech(zisk))
        self.assertEqual(driver.plain(table.cell(march, "provize CZK")), czech(provize))
        november = table.row_where("měsíc", "11/2025")
        self.assertEqual(table.cell(november, "zisk předchozího roku CZK"), "400,00")

        # The ageing in CZK: the EUR invoice at its rate.
        ageing = window.find("filler", "Neuhrazené vydané faktury podle splatnosti")
        ageing.find("page tab", "Tabulka").click()
        buckets = driver.wait_column(window.find("table", "Neuhrazené vydané faktury podle splatnosti – tabulka"),
                                     "splatnost", ["ještě nesplatné", "1–30 dní po splatnosti",
                                                   "31–60 dní po splatnosti", "61–90 dní po splatnosti",
                                                   "více než 90 dní po splatnosti"])
        [[left]] = self.db.sql("SELECT SUM(ROUND((ZAOK - UHRADA) * KURZ, 2)) FROM fakt WHERE UHRADA <> ZAOK "
                               "AND SPLATNOST BETWEEN CURDATE() - INTERVAL 60 DAY AND CURDATE() - INTERVAL 31 DAY")
        self.assertEqual(driver.plain(buckets.cell(2, "zbývá uhradit CZK")), czech(left))
        self.assertEqual(buckets.cell(2, "faktur"), "2")

        # A click on the bar of 31–60 days: the only bar, in the middle of its chart.
        ageing.find("page tab", "Graf").click()
        chart = ageing.find("filler", "Neuhrazené vydané faktury podle splatnosti")
        chart.click_at(0.54, 0.62)
        today = datetime.date.today()
        saldo = self.app.window(re.compile(r"^vydané faktury – 31–60 dní po splatnosti k "
                                           + re.escape(f"{today.day}.{today.month}.{today.year}") + "$"))
        driver.wait_column(saldo.find("table", re.compile("vydané faktury")), "CFAKT", ["250100041", "250100042"])
        saldo.find("push button", "zpět").click()

        # Return on the row of March in the table: the overview closes and the list shows March.
        profit.find("page tab", "Tabulka").click()
        table.click_row(march)
        driver.press_key("Return")
        window.wait_gone("push button", "zobrazit")
        self.assertTrue(main.find("check box", re.compile("^pro měsíc 3$")).checked)
        grid = main.find("table", "objednávky")
        driver.wait_column(grid, "číslo", ["2", "1"])
        self.quit_main_window()


def czech(decimal):
    """"3500.50" as the programs show it and a screen reader reads it: "3 500,50"."""
    whole, _, cents = decimal.partition(".")
    sign = "-" if whole.startswith("-") else ""
    digits = whole.lstrip("-")
    groups = []
    while len(digits) > 3:
        groups.insert(0, digits[-3:])
        digits = digits[:-3]
    groups.insert(0, digits)
    return sign + " ".join(groups) + "," + (cents + "00")[:2]
