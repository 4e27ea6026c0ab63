#!/usr/bin/env python3
"""The layer check on the real tree, and on small trees that break the layers.

    layers_test.py
"""

import os
import tempfile
import unittest

import check_layers

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as out:
            out.write(text)


class LayersTest(unittest.TestCase):
    def test_the_tree_keeps_its_layers(self):
        self.assertEqual(check_layers.crossings(ROOT), [])

    def test_includes_that_climb_a_layer_are_caught(self):
        cases = [
            ("relative include from storage",
             {"storage/A.h": '#include "../parser/P.h"\n'}, 1),
            ("root-relative include from storage",
             {"storage/A.cpp": '#include "parser/P.h"\n'}, 1),
            ("angle include with space after the hash",
             {"storage/A.cpp": '#  include <app/S.h>\n'}, 1),
            ("parser reaching the app",
             {"parser/B.cpp": '#include "../app/S.h"\n'}, 1),
            ("includes that keep to the layers",
             {"storage/A.cpp": '#include "storage/C.h"\n#include "C.h"\n#include <vector>\n',
              "parser/B.cpp": '#include "storage/C.h"\n#include "parser/P.h"\n'}, 0),
        ]
        base = {"parser/P.h": "", "app/S.h": "", "storage/C.h": ""}
        for label, files, expected in cases:
            with self.subTest(label), tempfile.TemporaryDirectory() as root:
                make_tree(root, {**base, **files})
                self.assertEqual(len(check_layers.crossings(root)), expected)


if __name__ == "__main__":
    unittest.main()
