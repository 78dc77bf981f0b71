"""The installed GNOME Files and Thunar extensions, each loaded by Python as nautilus-python or
thunarx-python loads it, with a stand-in for the gi.repository modules the file manager
provides: which items it offers for which files, and the command lines their activation starts
(through a stand-in for subprocess).

Run as: python3 menu_extensions_test.py PREFIX"""
import importlib.util
import os
import sys
import types
import unittest

PREFIX = sys.argv.pop(1)
VARNOK = os.path.join(PREFIX, "bin/varnok")


class GObject:
    pass


class MenuProvider:
    pass


class MenuItem:
    """Nautilus.MenuItem: its properties and the "activate" signal."""

    def __init__(self, name, label, tip="", icon=""):
        self.name, self.label, self.tip, self.icon = name, label, tip, icon
        self.handlers = []

    def connect(self, signal, handler):
        assert signal == "activate", signal
        self.handlers.append(handler)

    def activate(self):
        for handler in self.handlers:
            handler(self)


class ThunarMenuItem(MenuItem):
    """Thunarx.MenuItem: the same, with its tool tip called "tooltip"."""

    def __init__(self, name, label, tooltip="", icon=""):
        super().__init__(name, label, tooltip, icon)


class Location:
    def __init__(self, path):
        self.path = path

    def get_path(self):
        return self.path


class FileInfo:
    def __init__(self, path, scheme="file", directory=False, mime="application/octet-stream"):
        self.path, self.scheme, self.directory, self.mime = path, scheme, directory, mime

    def get_uri_scheme(self):
        return self.scheme

    def get_location(self):
        # A file on another machine has no local path.
        return Location(self.path if self.scheme == "file" else None)

    def get_mime_type(self):
        return self.mime

    def is_directory(self):
        return self.directory


# Each file manager's extension: its file, the module its loader provides, and how the file
# manager asks for the items of a selection.
NAUTILUS = types.SimpleNamespace(
    file="share/nautilus-python/extensions/varnok_nautilus.py", module="Nautilus",
    item=MenuItem, items=lambda provider, files: provider.get_file_items(files))
THUNAR = types.SimpleNamespace(
    file="share/thunarx-python/extensions/varnok_thunar.py", module="Thunarx",
    item=ThunarMenuItem, items=lambda provider, files: provider.get_file_menu_items(object(), files))


def load_extension(manager):
    gi = types.ModuleType("gi")
    repository = types.ModuleType("gi.repository")
    repository.GObject = types.SimpleNamespace(GObject=GObject)
    setattr(repository, manager.module,
            types.SimpleNamespace(MenuProvider=MenuProvider, MenuItem=manager.item))
    gi.repository = repository
    sys.modules.update({"gi": gi, "gi.repository": repository})
    path = os.path.join(PREFIX, manager.file)
    source = importlib.util.spec_from_file_location(os.path.basename(path)[:-3], path)
    module = importlib.util.module_from_spec(source)
    source.loader.exec_module(module)
    return module


class RecordingSubprocess:
    """Stands in for the subprocess module: records each Popen call."""

    DEVNULL = -3

    def __init__(self):
        self.calls = []

    def Popen(self, argv, **options):
        self.calls.append((argv, options))
        return types.SimpleNamespace(wait=lambda: 0)


SCRAMBLE, RESTORE = "Varnok로 변조", "Varnok로 복원"


class MenuExtension:
    """The tests of one file manager's extension (MANAGER)."""

    MANAGER = None

    def setUp(self):
        self.module = load_extension(self.MANAGER)
        self.subprocess = RecordingSubprocess()
        self.module.subprocess = self.subprocess
        self.provider = self.module.VarnokMenuProvider()

    def items(self, files):
        return self.MANAGER.items(self.provider, files)

    def labels(self, files):
        return [item.label for item in self.items(files)]

    def test_names_the_installed_varnok(self):
        self.assertEqual(self.module.VARNOK, VARNOK)
        self.assertTrue(os.access(VARNOK, os.X_OK))

    def test_items_offered_for_each_selection(self):
        cases = [
            ("a plain file", [FileInfo("/d/movie.mkv")], [SCRAMBLE]),
            ("a scrambled file", [FileInfo("/d/movie.mkv.vnv")], [RESTORE]),
            ("a scrambled name in capitals", [FileInfo("/d/MOVIE.MKV.VNV")], [RESTORE]),
            ("a name with .vnv inside", [FileInfo("/d/movie.vnv.mkv")], [SCRAMBLE]),
            ("a folder", [FileInfo("/d/folder.vnv", directory=True)], []),
            ("a folder among files", [FileInfo("/d/a.mkv"), FileInfo("/d/f", directory=True)], []),
            ("several plain files", [FileInfo("/d/a.mkv"), FileInfo("/d/b.iso")], [SCRAMBLE]),
            ("several scrambled files", [FileInfo("/d/a.vnv"), FileInfo("/d/b.Vnv")], [RESTORE]),
            ("plain and scrambled files", [FileInfo("/d/a.mkv"), FileInfo("/d/b.vnv")], []),
            ("a file on another machine", [FileInfo("/d/a.mkv", scheme="sftp")], []),
            ("a file in the trash", [FileInfo("/d/a.mkv", scheme="trash")], []),
            ("nothing", [], []),
        ]
        for what, files, expected in cases:
            with self.subTest(what):
                self.assertEqual(self.labels(files), expected)

    def test_items_are_top_level_with_unique_names_and_icon(self):
        for files in ([FileInfo("/d/a.mkv")], [FileInfo("/d/a.vnv")]):
            for item in self.items(files):
                self.assertTrue(item.name.startswith("VarnokMenu::"))
                self.assertEqual(item.icon, "varnok")
                self.assertTrue(item.tip)

    def test_activation_runs_varnok_once_per_file_without_a_shell(self):
        hard = "/d/it's \"a\" $(touch x) 한글\n.mkv"
        cases = [
            ([FileInfo(hard)], "/encrypt", [hard]),
            ([FileInfo("/d/a.VNV"), FileInfo("/d/-b.vnv")], "/decrypt", ["/d/a.VNV", "/d/-b.vnv"]),
        ]
        for files, switch, paths in cases:
            with self.subTest(switch):
                self.subprocess.calls.clear()
                [item] = self.items(files)
                item.activate()
                self.assertEqual([argv for argv, _ in self.subprocess.calls],
                                 [[VARNOK, switch, path] for path in paths])
                for _, options in self.subprocess.calls:
                    self.assertFalse(options.get("shell", False))

    def test_nothing_is_offered_when_varnok_is_gone(self):
        self.module.VARNOK = os.path.join(PREFIX, "bin/no-such-varnok")
        self.assertEqual(self.labels([FileInfo("/d/a.mkv")]), [])


class NautilusExtension(MenuExtension, unittest.TestCase):
    MANAGER = NAUTILUS

    def test_older_nautilus_passes_the_window_first(self):
        items = self.provider.get_file_items(object(), [FileInfo("/d/a.vnv")])
        self.assertEqual([item.label for item in items], [RESTORE])


class ThunarExtension(MenuExtension, unittest.TestCase):
    MANAGER = THUNAR


if __name__ == "__main__":
    unittest.main()
