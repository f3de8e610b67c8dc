"""What an end-to-end flow stands on: a database of its own, a program folder of its own, the
programs started on the test display, and a test case that saves a screenshot and the accessible
tree when a flow fails.

run.sh sets the environment: DISPLAY and the session bus, E2E_BIN (the built programs), E2E_SOURCE
(the source tree), E2E_OUT (where failures are saved) and the private server's DORVA_TEST_DB_*.
"""

import itertools
import json
import os
import time
import shutil
import signal
import subprocess
import sys
import tempfile
import types
import unittest

import driver

SOURCE = os.environ.get("E2E_SOURCE", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BIN = os.environ.get("E2E_BIN", os.path.join(SOURCE, "build", "bin"))
OUT = os.environ.get("E2E_OUT", os.path.join(SOURCE, "build", "e2e"))
FIXTURES = os.path.join(SOURCE, "tests", "fixtures")

MAIN_WINDOW = "Objednávky spedice"

_counter = itertools.count(1)


class Database:
    """A fresh database on the private server, made from the schema files and fixtures."""

    def __init__(self, *fixtures):
        self.host = os.environ["DORVA_TEST_DB_HOST"]
        self.port = os.environ["DORVA_TEST_DB_PORT"]
        self.user = os.environ["DORVA_TEST_DB_USER"]
        self.password = os.environ.get("DORVA_TEST_DB_PASSWORD", "")
        self.name = f"e2e_{os.getpid()}_{next(_counter)}"
        self._client(None, f"DROP DATABASE IF EXISTS {self.name}; CREATE DATABASE {self.name} "
                           "DEFAULT CHARACTER SET cp1250 COLLATE cp1250_czech_cs")
        for f in [os.path.join(SOURCE, "database", "schema.sql"), os.path.join(SOURCE, "database", "routines.sql")]:
            self.load(f)
        for f in fixtures:
            self.load(os.path.join(FIXTURES, f))

    def _client(self, database, sql, batch=False):
        cmd = ["mariadb", "--no-defaults", "-h", self.host, "-P", self.port, "-u", self.user,
               "--default-character-set=utf8mb4"]
        if batch:
            cmd += ["--batch", "--skip-column-names"]
        if database:
            cmd.append(database)
        env = dict(os.environ, MYSQL_PWD=self.password)
        p = subprocess.run(cmd, input=sql.encode("utf-8"), capture_output=True, env=env, timeout=120)
        if p.returncode != 0:
            raise RuntimeError(f"mariadb: {p.stderr.decode('utf-8', 'replace')}")
        return p.stdout.decode("utf-8")

    def load(self, path):
        with open(path, encoding="utf-8") as f:
            self._client(self.name, f.read())

    def sql(self, statement):
        """Runs SQL as another workstation would; returns the rows as lists of texts."""
        out = self._client(self.name, statement, batch=True)
        return [line.split("\t") for line in out.splitlines()]

    def drop(self):
        if os.environ.get("DORVA_TEST_KEEP_DB"):
            return
        # Under load the server now and then leaves the temporary copy of a trigger file
        # ("saldo_b_dod.TRG-") in the database's folder, and the drop fails with 1010 ("Directory
        # not empty"). The tests' server is local: such leftovers are removed and the drop repeated.
        for attempt in range(3):
            try:
                self._client(None, f"DROP DATABASE IF EXISTS {self.name}")
                return
            except RuntimeError as e:
                if "ERROR 1010" not in str(e) or attempt == 2:
                    raise
                folder = os.path.join(os.environ.get("DORVA_TEST_DB_DIR", ""), "data", self.name)
                if os.path.isdir(folder):
                    for f in os.listdir(folder):
                        if f.endswith(("TRG-", "TRG~", "TRN-", "TRN~")):
                            os.remove(os.path.join(folder, f))
                time.sleep(0.5)


class ProgramFolder:
    """A program folder of its own: copies of dorva (with its modules), fosk (with its viewer
    module) and mi_ravo, fr3/, and a dorva.ini whose LogON section reaches the database and a section
    Firma. More sections are given as
    {"TForm1": {"RxSpinEdit1_Value": "2025"}} (a Firma given replaces the default one)."""

    def __init__(self, database, sections=None, cislo_pc="DU", password=None):
        self.root = tempfile.mkdtemp(prefix="dorva-e2e-")
        self.path = os.path.join(self.root, "prog")
        os.makedirs(self.path)
        for program in ("dorva", "dorva_prehled.so", "dorva_tisk.so", "fosk", "fosk_nahled.so", "mi_ravo"):
            shutil.copy2(os.path.join(BIN, program), self.path)
        shutil.copytree(os.path.join(SOURCE, "fr3"), os.path.join(self.path, "fr3"))
        self.preview = os.path.join(self.root, "preview")
        logon = {"IP": database.host, "User": database.user,
                 "Password": database.password if password is None else password,
                 "SQLport": database.port, "Database": database.name, "CisloPC": cislo_pc}
        # A configured firm, as ./run writes it: the print program prints no tax document without it.
        firm = {"Nazev": "Spedice Halux s.r.o.", "Ulice": "Nádražní 12", "Mesto": "702 00 Ostrava",
                "ICO": "27654320", "DIC": "CZ27654320"}
        self.write_ini({"LogON": logon, "Firma": firm, **(sections or {})})

    def file(self, name):
        return os.path.join(self.path, name)

    def preview_file(self, name):
        return os.path.join(self.preview, name)

    def preview_text(self, name):
        """The text of a preview PDF (preview_to_files) once the print program has written it whole."""
        return driver.pdf_text(driver.wait_for_file(self.preview_file(name), complete=driver.pdf_complete))

    def write_ini(self, sections, name="dorva.ini"):
        """Writes an ini file of the folder (Windows-1250, CR LF) with the sections given."""
        lines = []
        for section, keys in sections.items():
            lines.append(f"[{section}]")
            lines += [f"{k}={v}" for k, v in keys.items()]
        with open(self.file(name), "w", encoding="cp1250", newline="\r\n") as f:
            f.write("\n".join(lines) + "\n")

    def read_ini(self):
        with open(self.file("dorva.ini"), encoding="cp1250") as f:
            return f.read()

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class HttpsSite:
    """A local HTTPS server (tests/support/https) for the peers a program fetches from: a test CA
    made for it (ca_file, to give the program), the files of a folder of its own served by their
    path, and the requests it received."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="dorva-e2e-site-")
        support = os.path.join(SOURCE, "tests", "support", "https")
        certs = os.path.join(self.root, "certs")
        subprocess.run(["/bin/sh", os.path.join(support, "make_test_certs.sh"), certs], check=True,
                       capture_output=True, timeout=60)
        self.ca_file = os.path.join(certs, "ca.pem")
        self.files = os.path.join(self.root, "files")
        os.makedirs(self.files)
        self._log = os.path.join(self.root, "requests.log")
        self._process = subprocess.Popen(
            [sys.executable, os.path.join(support, "https_server.py"), "--cert", os.path.join(certs, "server.pem"),
             "--key", os.path.join(certs, "server.key"), "--root", self.files, "--log", self._log],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
        first = self._process.stdout.readline().decode().split()
        if len(first) != 2 or first[0] != "PORT":
            self.stop()
            raise RuntimeError("the HTTPS test server did not start")
        self.url = f"https://127.0.0.1:{first[1]}"

    def put(self, path, data):
        """Serves data (bytes) at the path ("/aktualizace/x.ver")."""
        target = os.path.join(self.files, path.lstrip("/"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)

    def requests(self):
        """The request targets received so far (path and query)."""
        if not os.path.exists(self._log):
            return []
        with open(self._log, encoding="utf-8") as f:
            return [json.loads(line)["target"] for line in f if line.strip()]

    def stop(self):
        if self._process.poll() is None:
            self._process.kill()
            self._process.wait(timeout=10)
        self._process.stdout.close()
        shutil.rmtree(self.root, ignore_errors=True)


class E2ETestCase(unittest.TestCase):
    """A flow against the real programs. Programs started with start() are stopped after the
    test; a failing test first saves a screenshot and the accessible tree into E2E_OUT."""

    def __init__(self, method_name="runTest"):
        super().__init__(method_name)
        method = getattr(self, method_name, None)
        if method is not None and method_name != "runTest":
            def guarded(this, *args, **kwargs):
                try:
                    return method(*args, **kwargs)
                except unittest.SkipTest:
                    raise
                except BaseException:
                    this.save_failure()
                    raise

            # A bound method, as the loader expects when one flow is named on the command line.
            setattr(self, method_name, types.MethodType(guarded, self))

    def setUp(self):
        self._processes = []
        self._logs = []
        self.addCleanup(self._stop_all)

    def database(self, *fixtures):
        db = Database(*fixtures)
        self.addCleanup(db.drop)
        return db

    def program_folder(self, database, **kwargs):
        folder = ProgramFolder(database, **kwargs)
        self.addCleanup(folder.remove)
        return folder

    def open_main_window(self, *fixtures, year="2025", sections=None, env=None, **folder_options):
        """The usual start of a flow: a database with the fixtures (default e2e/orders.sql), a
        program folder whose dorva.ini holds the year (and the further sections given), dorva
        started (with the further environment given); sets self.db, self.folder and self.app and
        returns the main window."""
        self.db = self.database(*(fixtures or ("e2e/orders.sql",)))
        self.folder = self.program_folder(self.db, sections={"TForm1": {"RxSpinEdit1_Value": year},
                                                             **(sections or {})}, **folder_options)
        self.app = self.start(self.folder, "dorva", env=env)
        return self.app.window(MAIN_WINDOW)

    def quit_main_window(self):
        """"Konec" -> "Opravdu", and the program ends with 0."""
        self.app.menu("Konec", "Opravdu")
        self.assertEqual(self.app.wait_exit(), 0)

    def start(self, folder, program, *args, preview_to_files=True, env=None):
        """Starts a program of the folder on the test display and waits for it on the bus.
        Its previews go to PDF files in folder.preview unless preview_to_files is False."""
        e = dict(os.environ)
        e.pop("DORVA_DIALOGS_TO", None)  # the real message boxes are driven
        e.pop("FOSK_PREVIEW_TO", None)
        e.update(QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        for proxy in ("https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"):
            e.pop(proxy, None)  # the local servers of the flows are reached directly
        e["no_proxy"] = "127.0.0.1,localhost"
        if preview_to_files:
            e["FOSK_PREVIEW_TO"] = folder.preview
        e.update(env or {})
        os.makedirs(OUT, exist_ok=True)
        log_path = os.path.join(OUT, f"{self.id().split('.')[-1]}-{program}.log")
        self._logs.append(log_path)
        log = open(log_path, "ab")
        self.addCleanup(log.close)
        p = subprocess.Popen([folder.file(program), *args], cwd=folder.path, env=e, stdout=log,
                             stderr=subprocess.STDOUT, start_new_session=True)
        self._processes.append(p)
        return driver.App(p, program)

    def temp_folder(self):
        """A folder of the flow's own, removed after it."""
        folder = tempfile.mkdtemp(prefix="dorva-e2e-")
        self.addCleanup(shutil.rmtree, folder, True)
        return folder

    def https_site(self):
        """A local HTTPS server with a test CA of its own, serving the files put into it."""
        site = HttpsSite()
        self.addCleanup(site.stop)
        return site

    def _stop_all(self):
        # Each program runs in a process group of its own, with the children it starts (fosk).
        for p in self._processes:
            for sig in (signal.SIGTERM, signal.SIGKILL):
                try:
                    os.killpg(p.pid, sig)
                except ProcessLookupError:
                    break
                try:
                    p.wait(timeout=5)
                    break
                except subprocess.TimeoutExpired:
                    continue

    def save_failure(self):
        name = self.id().split(".", 1)[-1].replace(".", "-")
        os.makedirs(OUT, exist_ok=True)
        shot = os.path.join(OUT, f"{name}.png")
        tree = os.path.join(OUT, f"{name}-tree.txt")
        try:
            driver.dump_tree(tree)
        except Exception as e:  # noqa: BLE001 - the failure itself matters more
            tree = f"(not saved: {e})"
        shot = driver.screenshot(shot) or "(not saved: no screenshot tool worked)"
        logs = "".join(f"\n  output: {p}" for p in dict.fromkeys(self._logs))
        print(f"\n{self.id()} failed; screenshot: {shot}\n  accessible tree: {tree}{logs}", file=sys.stderr)
