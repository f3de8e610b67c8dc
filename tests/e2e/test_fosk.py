"""The print program as a user meets it: its test window, the print preview with its PDF export, and
the template editor of design mode."""

import os
import unittest

import driver
from harness import E2ETestCase

MARCH = " where rok=2025 and MONTH(datum)=3"


class PrintProgramFlows(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.db = self.database("e2e/orders.sql")
        self.folder = self.program_folder(self.db)

    def test_test_window_prints_the_list_of_the_typed_condition_and_title(self):
        app = self.start(self.folder, "fosk")
        window = app.window("Form1")
        self.assertEqual(driver.unnamed_controls(window), [])
        window.find("text", "sestava: podmínka").type(MARCH)
        window.find("text", "sestava: titulek").type("Březen 2025")
        window.find("push button", "sestava").click()

        text = self.folder.preview_text("sest1.pdf")
        self.assertIn("Březen 2025", text)
        for carrier in ("Dopravce Březnový", "Dopravce Šťastný"):
            self.assertIn(carrier, text)
        self.assertNotIn("Dopravce Dubnový", text)
        self.assertTrue(app.running)  # the test window stays for the next job

    def test_preview_exports_a_pdf_and_closing_it_ends_the_program(self):
        app = self.start(self.folder, "fosk", "/SEST1", " where rok=2025", "Rok 2025", preview_to_files=False)
        preview = app.window("Náhled - sest1")
        preview.find("push button", "Export PDF").click()
        self.assertEqual(driver.unnamed_controls(preview), [])

        chooser = app.window("Export do PDF")
        target = os.path.join(self.folder.root, "export.pdf")
        chooser.find("text", "Název souboru:").type(target, enter=True)
        text = driver.pdf_text(driver.wait_for_file(target, complete=driver.pdf_complete))
        self.assertIn("Rok 2025", text)
        self.assertIn("Dopravce Dubnový", text)
        self.assertNotIn("Dopravce Loňský", text)

        preview.click_at(0.5, 0.9)  # into the page view, which gives the preview the keyboard again
        driver.press_key("Escape")
        self.assertEqual(app.wait_exit(), 0)

    def test_design_mode_opens_the_template_with_a_live_preview(self):
        app = self.start(self.folder, "fosk", "/ES")
        window = app.window("Form1")
        window.find("text", "sestava: podmínka").type(" where rok=2025")
        window.find("push button", "sestava").click()

        designer = app.window("Návrh sestavy - sest1")
        self.assertEqual(driver.unnamed_controls(designer), [])
        self.assertIn("{{", designer.find("text", "šablona").text)
        driver.wait_until(lambda: "Dopravce Dubnový" in designer.find("label", "náhled").text,
                          "the preview of the template with the orders of 2025")
        designer.find("push button", "Zavřít").click()
        driver.wait_until(lambda: not any(w.name.startswith("Návrh sestavy") for w in app.windows()),
                          "the template editor to close")
        self.assertTrue(app.running)


if __name__ == "__main__":
    unittest.main()
