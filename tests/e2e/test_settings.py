"""The "Servis" menu as the firm's administrator uses it: the program's folders set in "Nastavení
programu" (typed, and chosen in the folder dialog), the e-mail settings opened, a close without
"OK" storing nothing; "Kontrola nové verze" against the update site (a local HTTPS server with a
test CA, releases signed by scripts/sign-release.sh): no new version, an older signed release
offered as newer refused, a changed installer deleted unstarted, then the signed installer started
and the program ending for it; a plain http:// site refused."""

import datetime
import os
import stat
import subprocess
import unittest

import driver
from harness import SOURCE, E2ETestCase

SETTINGS = "Nastavení programu"


def executable(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


class ServiceFlows(E2ETestCase):
    def test_folders_typed_and_chosen_are_stored_on_ok_only(self):
        work = self.temp_folder()
        tools = os.path.join(work, "bin")
        os.makedirs(tools)
        opened = os.path.join(work, "opened.txt")
        # The desktop's opener stands in for the text editor the e-mail settings open in.
        executable(os.path.join(tools, "xdg-open"), f'#!/bin/sh\necho "$1" >> "{opened}"\n')
        bank = os.path.join(work, "banka")
        os.makedirs(bank)
        self.open_main_window(sections={"Fmozno": {"DirectoryEdit2_Text": "/data/faktury"}},
                              env={"PATH": tools + os.pathsep + os.environ["PATH"]})

        self.app.menu("Servis", SETTINGS)
        dialog = self.app.window(SETTINGS)
        self.assertEqual(driver.unnamed_controls(dialog), [])
        self.assertEqual(dialog.find("text", "cesta FaV PDF").text, "/data/faktury")
        dialog.find("text", "cesta OBJ PDF").type("/data/Objednávky PDF")
        dialog.find("push button", "vybrat složku cesta KB").click()
        chooser = self.app.window("Vyberte složku")
        # Qt's own dialog, all of it Czech under LANG=C.UTF-8: its words and the folders' dates.
        chooser.find("text", "Adresář:")
        shown = " | ".join(n.name for n in chooser.find_all())
        self.assertIn("Hledat v:", shown)
        for english in ("Look in", "Folder", "Date Modified", "Directory:", "Cancel", " Jan ", " Jan 20"):
            self.assertNotIn(english, shown)
        chooser.find("text", "Adresář:").type(bank, enter=True)
        driver.wait_until(lambda: dialog.find("text", "cesta KB").text == bank, "the chosen folder")
        dialog.find("push button", "nastavení e-mailu").click()
        driver.wait_for_file(opened)
        with open(opened, encoding="utf-8") as f:
            self.assertEqual(f.read(), "file://" + self.folder.file("email.ini") + "\n")
        dialog.find("push button", "OK").click()
        driver.wait_until(lambda: all(w.name != SETTINGS for w in self.app.windows()), "the settings to close")
        ini = self.folder.read_ini()
        for line in ("DirectoryEdit1_Text=/data/Objednávky PDF", "DirectoryEdit2_Text=/data/faktury",
                     "DirectoryEdit4_Text=" + bank):
            self.assertIn(line, ini)

        # A change closed by Escape, once dropped on the question, stores nothing.
        self.app.menu("Servis", SETTINGS)
        dialog = self.app.window(SETTINGS)
        self.assertEqual(dialog.find("text", "cesta OBJ PDF").text, "/data/Objednávky PDF")
        dialog.find("text", "cesta DL PDF").type("/jinam")
        driver.press_key("Escape")
        box = self.app.message_box(SETTINGS)
        self.assertEqual(box.text, "Zahodit rozepsané změny?")
        box.answer("Ano")
        driver.wait_until(lambda: all(w.name != SETTINGS for w in self.app.windows()), "the settings to close")
        self.assertEqual(self.folder.read_ini(), ini)
        self.quit_main_window()

    def test_firm_details_checked_and_stored(self):
        self.open_main_window(sections={"Firma": {"Nazev": "Spedice Halux s.r.o."}})
        self.app.menu("Servis", SETTINGS)
        dialog = self.app.window(SETTINGS)
        dialog.find("page tab", "Firma").click()
        self.assertEqual(dialog.find("text", "název firmy").text, "Spedice Halux s.r.o.")
        self.assertEqual(driver.unnamed_controls(dialog), [])
        dialog.find("text", "IČO").type("27654321")
        dialog.find("push button", "OK").click()
        box = self.app.message_box(SETTINGS)
        self.assertEqual(box.text, "IČO 27654321 nemá správnou kontrolní číslici.")
        box.answer("OK")
        self.assertNotIn("ICO=", self.folder.read_ini())
        dialog.find("text", "IČO").type("27654320")
        dialog.find("text", "DIČ").type("CZ27654320")
        dialog.find("push button", "OK").click()
        driver.wait_until(lambda: all(w.name != SETTINGS for w in self.app.windows()), "the settings to close")
        ini = self.folder.read_ini()
        for line in ("Nazev=Spedice Halux s.r.o.", "ICO=27654320", "DIC=CZ27654320"):
            self.assertIn(line, ini)
        self.quit_main_window()

    def test_version_check_no_new_version_a_changed_or_older_release_refused_a_signed_one_started(self):
        site = self.https_site()
        keys = self.temp_folder()
        key, public = os.path.join(keys, "key.pem"), os.path.join(keys, "pub.pem")
        subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", key], check=True, capture_output=True)
        subprocess.run(["openssl", "pkey", "-in", key, "-pubout", "-out", public], check=True, capture_output=True)
        with open(public, encoding="ascii") as f:
            public_key = f.read().replace("\n", "")
        # The installer records how it was started, in the folder it was started for.
        installer = os.path.join(keys, "setupdorva.exe")
        executable(installer, '#!/bin/sh\nfor a in "$@"; do echo "$a"; done > "${1#/DIR=}instalace.txt"\n')
        with open(installer, "rb") as f:
            body = f.read()
        program = os.path.join(keys, "dorva.exe")
        executable(program, "new program\n")
        folder = os.path.join(site.files, "aktualizace")

        def release(time):
            """The project's release script signs a release whose program file has this time."""
            stamp = datetime.datetime.strptime(time, "%Y-%m-%d %H:%M:%S").timestamp()
            os.utime(program, (stamp, stamp))
            subprocess.run([os.path.join(SOURCE, "scripts", "sign-release.sh"), key, installer, program,
                            folder], check=True, capture_output=True)

        def offer(time):
            site.put("/aktualizace/setupdorva.ver", f"[Setup]\r\ndorva.exe{time}.000\r\n".encode("ascii"))

        def check():
            self.app.menu("Servis", "Kontrola nové verze")
            return self.app.message_box("Objednávky spedice")

        def refused(last_line):
            box = check()
            self.assertEqual(box.text.splitlines()[-1], last_line)
            box.answer("OK")
            self.assertTrue(self.app.running)
            self.assertFalse(os.path.exists(self.folder.file("setupdorva.exe")))
            self.assertFalse(os.path.exists(self.folder.file("instalace.txt")))

        release("2020-01-02 03:04:05")
        self.open_main_window(sections={"Aktualizace": {"URL": site.url, "PublicKey": public_key}},
                              env={"DORVA_CA_FILE": site.ca_file})
        box = check()
        self.assertEqual(box.text, "Není nová verze.  ")
        box.answer("OK")
        self.assertEqual(site.requests(), ["/aktualizace/setupdorva.ver"])
        with open(self.folder.file("verze.log"), encoding="cp1250") as f:
            self.assertIn("Verze internet: 2020-01-02 03:04:05", f.read())

        # That genuine older release offered as the newest: refused before its installer is fetched.
        offer("2099-01-02 03:04:05")
        refused("Podepsaná verze aktualizace neodpovídá nabízené verzi, program nebyl aktualizován.")
        self.assertNotIn("/aktualizace/setupdorva.exe", site.requests())

        # A newer release whose installer is not the one signed: deleted, nothing started.
        release("2099-01-02 03:04:05")
        site.put("/aktualizace/setupdorva.exe", body.replace(b"echo", b"ech0"))
        refused("Staženou aktualizaci nebylo možné ověřit, program nebyl aktualizován.")

        site.put("/aktualizace/setupdorva.exe", body)
        box = check()
        self.assertTrue(box.text.startswith("Nyní bude aktualizován program Objednávky."), box.text)
        box.answer("OK")
        self.assertEqual(self.app.wait_exit(), 0)
        started = driver.wait_for_file(self.folder.file("instalace.txt"))
        with open(started, encoding="utf-8") as f:
            self.assertEqual(f.read(), "/DIR=" + self.folder.path + "/\n")
        self.assertEqual(site.requests()[-4:], ["/aktualizace/setupdorva.ver", "/aktualizace/setupdorva.manifest",
                                                "/aktualizace/setupdorva.manifest.sig", "/aktualizace/setupdorva.exe"])

    def test_version_check_of_a_plain_http_site_is_refused(self):
        self.open_main_window(sections={"Aktualizace": {"URL": "HTTP://127.0.0.1:9/", "PublicKey": "x"}})
        self.app.menu("Servis", "Kontrola nové verze")
        box = self.app.message_box("Objednávky spedice")
        self.assertEqual(box.text, "Adresa serveru aktualizací musí začínat https:// "
                                   "(dorva.ini, oddíl Aktualizace, klíč URL).")
        box.answer("OK")
        self.assertTrue(self.app.running)
        self.assertFalse(os.path.exists(self.folder.file("verze.log")))
        self.quit_main_window()


if __name__ == "__main__":
    unittest.main()
