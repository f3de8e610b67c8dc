"""An order entered as a dispatcher enters it: "Nový doklad", the carrier by its code, the payer
from the pick-list narrowed by a phrase, its invoicing address from the e-mail chooser, one loading
and one unloading place, "Zapsat"; the order PDF is made and the list stands on the new order."""

import re

import driver
from harness import E2ETestCase

NUMBER = "číslo"
# The editor's caption: "zadání OBJ" and what is being done ("– nová objednávka").
EDITOR = re.compile(r"^zadání OBJ")


class OrderEntryFlows(E2ETestCase):
    def test_new_order_written(self):
        window = self.open_main_window("e2e/orders.sql", "e2e/orderentry.sql")
        grid = window.find("table", "objednávky")
        driver.wait_column(grid, NUMBER, ["3", "2", "1"])

        self.app.menu("Hlavní nabídka", "Nový doklad")
        editor = self.app.window(EDITOR)
        self.assertEqual(driver.unnamed_controls(editor), [])
        self.assertEqual(editor.find("text", "dni splatnosti").text, "60")
        editor.find("spin button", "datum").set_text("5.5.2025")
        # Enter leaves the code field: the carrier is looked up by it.
        editor.find("text", "Dopravce raal").type("ab12", enter=True)
        driver.wait_until(lambda: editor.find("text", "adresa dopravce").text == "Dopravce Květnový",
                          "the carrier found by its code")

        # The payer from the pick-list narrowed by a phrase typed in another case, then one of its
        # e-mail addresses from the chooser.
        editor.find("push button", "vyhledat plátce").click()
        picker = self.app.window("vyhledat partnera")
        self.assertEqual(driver.unnamed_controls(picker), [])
        found = picker.find("table", "seznam")
        driver.wait_column(found, 0, ["Plátce Epsilon a.s. # 12345678", "Žďárská doprava s.r.o. # 87654321"])
        picker.find("text", "Vyhledat frázi").type("ŽĎÁR")
        driver.wait_column(found, 0, ["Žďárská doprava s.r.o. # 87654321"])
        picker.find("push button", "převzít").click()
        driver.wait_until(lambda: editor.find("text", "Plátce IČO").text == "87654321", "the payer taken")
        editor.find("push button", "vybrat e-mail plátce").click()
        chooser = self.app.window("vyber e-mail")
        self.assertEqual(driver.unnamed_controls(chooser), [])
        self.assertEqual([chooser.find("text", f"e-mail {i}").text for i in (1, 2, 3, 4)],
                         ["info@zdarska.cz", "faktury@zdarska.cz", "dispecink@zdarska.cz", ""])
        chooser.find("push button", "převzít e-mail 2").click()
        driver.wait_until(lambda: editor.find("text", "e-mail plátce").text == "faktury@zdarska.cz",
                          "the chosen address")

        editor.find("text", "místo nakládky").type("Praha")
        editor.find("push button", "vložit - přidat nakládky").click()
        editor.find("text", "místo vykládky").type("Berlin")
        editor.find("push button", "vložit - přidat vykládky").click()
        driver.wait_until(lambda: editor.find("table", "vykládky").table().row_count == 1, "the unloading stop")
        editor.find("push button", "Zapsat").click()

        # The print program makes the order's PDF; the list then stands on the new order.
        driver.wait_for_file(self.folder.file("obj.pdf"), complete=driver.pdf_complete)
        driver.wait_column(grid, NUMBER, ["4", "3", "2", "1"])
        driver.wait_until(lambda: grid.table().current_row() == 0, "the cursor on the new order")
        self.assertEqual(self.db.sql("SELECT CISLOC, D_RAAL, P_ICO, P_EMAIL, N_TXT, V_MISTO FROM obj WHERE CISOBJ = 4"),
                         [["202500004", "AB12", "87654321", "faktury@zdarska.cz", "1. Praha", "Berlin"]])
        self.quit_main_window()

    def test_escape_asks_before_a_typed_order_is_dropped(self):
        window = self.open_main_window("e2e/orders.sql", "e2e/orderentry.sql")
        driver.wait_column(window.find("table", "objednávky"), NUMBER, ["3", "2", "1"])
        orders = self.db.sql("SELECT COUNT(*) FROM obj")
        self.app.menu("Hlavní nabídka", "Nový doklad")
        editor = self.app.window("zadání OBJ – nová objednávka")
        editor.find("text", "telefon dopravce").type("+420 777 123 456")
        driver.press_key("Escape")
        box = self.app.message_box()
        self.assertEqual(box.text, "Zahodit rozepsané změny?")
        box.answer("Ne")
        driver.wait_until(lambda: not self.app.boxes(), "the question to close")
        self.assertEqual(editor.find("text", "telefon dopravce").text, "+420 777 123 456")
        driver.press_key("Escape")
        self.app.message_box().answer("Ano")
        driver.wait_until(lambda: not any(EDITOR.match(w.name or "") for w in self.app.windows()), "the editor to close")
        self.assertEqual(self.db.sql("SELECT COUNT(*) FROM obj"), orders)
        self.quit_main_window()

    def test_goods_type_deleted_and_taken_from_the_pick_list(self):
        window = self.open_main_window("e2e/orders.sql", "e2e/orderentry.sql")
        self.db.sql("INSERT INTO typzbozi (POPIS) VALUES ('chlazené zboží'), ('palety'), ('sypký materiál')")
        driver.wait_column(window.find("table", "objednávky"), NUMBER, ["3", "2", "1"])
        self.app.menu("Hlavní nabídka", "Nový doklad")
        editor = self.app.window(EDITOR)

        editor.find("push button", "vyhledat typ zboží").click()
        picker = self.app.window("vyhledat typ")
        found = picker.find("table", "seznam")
        table = driver.wait_column(found, 0, ["chlazené zboží", "palety", "sypký materiál"])
        table.click_row(table.row_where(0, "sypký materiál"))
        picker.find("push button", "smazat").click()
        box = self.app.message_box("vyhledat typ")
        self.assertEqual(box.text, "smazat vybraný řádek?")
        box.answer("Ano")
        table = driver.wait_column(found, 0, ["chlazené zboží", "palety"])
        self.assertEqual(self.db.sql("SELECT POPIS FROM typzbozi ORDER BY POPIS"), [["chlazené zboží"], ["palety"]])
        table.cell_node(table.row_where(0, "palety"), 0).click(double=True)
        driver.wait_until(lambda: editor.find("text", "typ zboží").text == "palety", "the goods type taken")

        editor.find("push button", "Zpět").click()
        driver.wait_until(lambda: not any(EDITOR.match(w.name or "") for w in self.app.windows()), "the editor to close")
        self.assertEqual(self.db.sql("SELECT COUNT(*) FROM obj"), [["4"]])
        self.quit_main_window()
