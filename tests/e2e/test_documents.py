"""The stored documents of an order on a desktop without a PDF viewer (no xdg-open, as on a fresh
Debian): "OBJ" shows the stored order PDF in the print program's own preview; "Odblokování
dokladů" says how many documents it released."""

import os
import unittest

import driver
from harness import MAIN_WINDOW, E2ETestCase

NUMBER = "číslo"


def one_page_pdf():
    """A small valid PDF of one empty A4 page, its cross-reference table exact."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"]
    out = b"%PDF-1.4\n"
    offsets = []
    for n, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


class _Child:
    """A program the main program started, as driver.App sees a process."""

    def __init__(self, pid):
        self.pid = pid
        self.returncode = None

    def poll(self):
        return None if os.path.exists(f"/proc/{self.pid}") else 0


class DocumentFlows(E2ETestCase):
    def test_order_pdf_in_the_print_programs_preview_without_a_desktop_viewer(self):
        self.db = self.database("e2e/orders.sql")
        self.folder = self.program_folder(self.db, sections={"TForm1": {"RxSpinEdit1_Value": "2025"}})
        self.app = self.start(self.folder, "dorva", preview_to_files=False)
        window = self.app.window(MAIN_WINDOW)
        pdf = one_page_pdf()
        self.db.sql(f"INSERT INTO doklady (typ, popis, cislodokladu, obsah) VALUES "
                    f"(1, 'OBJ', '202500002', UNHEX('{pdf.hex()}'))")
        table = driver.wait_column(window.find("table", "objednávky"), NUMBER, ["3", "2", "1"])
        table.click_row(table.row_where(NUMBER, "2"))
        window.find("push button", "OBJ").click()
        [pid] = driver.wait_until(lambda: self.app.child_processes("fosk") or None, "the print program")
        fosk = driver.App(_Child(pid), "fosk")
        preview = fosk.window("obj.pdf")
        self.assertEqual(driver.unnamed_controls(preview), [])
        preview.find("push button", "Zavřít").click()
        driver.wait_until(lambda: not self.app.child_processes("fosk"), "the print program to end")
        with open(self.folder.file("obj.pdf"), "rb") as f:
            self.assertEqual(f.read(), pdf)
        self.assertFalse(any(w.role == "alert" for w in self.app.windows()))

        # Two orders held by other workstations are released, and the user is told so.
        self.db.sql("UPDATE obj SET pcpracuje = 'A2' WHERE CISOBJ IN (1, 3)")
        self.app.menu("Servis", "Odblokování dokladů")
        box = self.app.message_box("Odblokování dokladů")
        self.assertEqual(box.text, "Odblokovány 2 doklady.")
        box.answer("OK")
        self.assertEqual(self.db.sql("SELECT COUNT(*) FROM obj WHERE pcpracuje <> ''"), [["0"]])
        self.quit_main_window()


if __name__ == "__main__":
    unittest.main()
