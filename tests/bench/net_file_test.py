#!/usr/bin/env python3
"""The build refuses a network file that does not fit the engine.

    net_file_test.py CMAKE CXX SOURCE_DIR NET_FILE

cmake/embed_net.cmake stops on a file whose name is not its hash or whose length
is not its header's; the source it writes stops the compile when the header's
shape is not the one in eval/strong_net.h.
"""
import hashlib
import os
import struct
import subprocess
import sys
import tempfile
import unittest

CMAKE, CXX, SOURCE, NET = sys.argv[1:5]
del sys.argv[1:5]


def named(directory, data):
    path = os.path.join(directory, hashlib.sha256(data).hexdigest()[:12] + ".net")
    with open(path, "wb") as f:
        f.write(data)
    return path


def embed(net, out):
    return subprocess.run([CMAKE, f"-DNET={net}", f"-DOUT={out}", "-P",
                           os.path.join(SOURCE, "cmake", "embed_net.cmake")],
                          capture_output=True, text=True)


def compiles(source):
    return subprocess.run([CXX, "-std=c++17", "-fsyntax-only", "-I", os.path.join(SOURCE, "src"),
                           source], capture_output=True, text=True)


class NetFile(unittest.TestCase):
    def setUp(self):
        with open(NET, "rb") as f:
            self.shipped = f.read()
        self.tmp = tempfile.TemporaryDirectory()
        self.out = os.path.join(self.tmp.name, "weights.cpp")

    def tearDown(self):
        self.tmp.cleanup()

    def test_the_shipped_file_embeds(self):
        result = embed(NET, self.out)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_files_that_do_not_fit_their_name_or_header_stop_the_build(self):
        misnamed = os.path.join(self.tmp.name, "000000000000.net")
        with open(misnamed, "wb") as f:
            f.write(self.shipped)
        cases = [
            (misnamed, "must begin with its content's hash"),
            (named(self.tmp.name, self.shipped[:-2]), "bytes, but its header's shape needs"),
            (named(self.tmp.name, b"XXXX" + self.shipped[4:]), "not a network file"),
            (named(self.tmp.name, self.shipped[:4] + struct.pack("<I", 2) + self.shipped[8:]),
             "version 2"),
        ]
        for net, message in cases:
            with self.subTest(message=message):
                result = embed(net, self.out)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, " ".join(result.stderr.split()))  # cmake wraps lines

    def test_a_file_of_another_shape_stops_the_compile(self):
        # 64 hidden values instead of 128, with the length that shape needs.
        inputs, hidden, buckets = 768, 64, 8
        header = self.shipped[:8] + struct.pack("<6I", inputs, hidden, buckets, 255, 64, 400)
        body = bytes(2 * (inputs * hidden + hidden + buckets * 2 * hidden) + 4 * buckets)
        result = embed(named(self.tmp.name, header + body), self.out)
        self.assertEqual(result.returncode, 0, result.stderr)
        compiled = compiles(self.out)
        self.assertNotEqual(compiled.returncode, 0)
        self.assertIn("not the shape in eval/strong_net.h", " ".join(compiled.stderr.split()))


if __name__ == "__main__":
    unittest.main()
