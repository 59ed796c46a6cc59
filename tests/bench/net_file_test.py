#!/usr/bin/env python3
"""The build refuses a network file that does not fit the engine.

    net_file_test.py CMAKE CXX SOURCE_DIR NET_FILE GENERATED_DIR

cmake/embed_net.cmake stops on a file whose name is not its hash or whose length
is not its header's; the source it writes stops the compile when the header's
shape is not the one in eval/strong_net.h, whose hidden width and activation the
build wrote into GENERATED_DIR/eval/net_shape.h from the same file.
"""
import hashlib
import os
import struct
import subprocess
import sys
import tempfile
import unittest

CMAKE, CXX, SOURCE, NET, GENERATED = sys.argv[1:6]
del sys.argv[1:6]


def named(directory, data):
    path = os.path.join(directory, hashlib.sha256(data).hexdigest()[:12] + ".net")
    with open(path, "wb") as f:
        f.write(data)
    return path


def embed(net, out):
    return subprocess.run([CMAKE, f"-DNET={net}", f"-DOUT={out}", "-P",
                           os.path.join(SOURCE, "cmake", "embed_net.cmake")],
                          capture_output=True, text=True)


def compiles(source, generated=GENERATED):
    return subprocess.run([CXX, "-std=c++17", "-fsyntax-only", "-I", os.path.join(SOURCE, "src"),
                           "-I", generated, source], capture_output=True, text=True)


def body(inputs, hidden, buckets):
    return bytes(2 * (inputs * hidden + hidden + buckets * 2 * hidden) + 4 * buckets)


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
            (named(self.tmp.name, self.shipped[:4] + struct.pack("<I", 3) + self.shipped[8:]),
             "version 3"),
        ]
        for net, message in cases:
            with self.subTest(message=message):
                result = embed(net, self.out)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, " ".join(result.stderr.split()))  # cmake wraps lines

    def test_a_file_of_another_shape_stops_the_compile(self):
        # Against the build's shape: another hidden width, another activation,
        # and another count of inputs, each with the length its header needs.
        version, inputs, hidden, buckets = struct.unpack("<4I", self.shipped[4:20])
        activation = struct.unpack("<I", self.shipped[32:36])[0] if version == 2 else 0

        def net(inputs, hidden, activation):
            return (b"VSKN" + struct.pack("<8I", 2, inputs, hidden, buckets, 255, 64, 400,
                                          activation) + body(inputs, hidden, buckets))

        cases = [net(inputs, hidden * 2, activation), net(inputs, hidden, 1 - activation),
                 net(640, hidden, activation)]
        for data in cases:
            with self.subTest(header=data[:36].hex()):
                result = embed(named(self.tmp.name, data), self.out)
                self.assertEqual(result.returncode, 0, result.stderr)
                compiled = compiles(self.out)
                self.assertNotEqual(compiled.returncode, 0)
                self.assertIn("not the shape in eval/strong_net.h",
                              " ".join(compiled.stderr.split()))

    def test_a_width_the_kernels_cannot_take_stops_the_compile(self):
        generated = os.path.join(self.tmp.name, "generated")
        os.makedirs(os.path.join(generated, "eval"))
        with open(os.path.join(generated, "eval", "net_shape.h"), "w") as f:
            f.write("#pragma once\n#include <cstdint>\n"
                    "constexpr int32_t NET_HIDDEN = 100;\nconstexpr int32_t NET_ACTIVATION = 0;\n")
        source = os.path.join(self.tmp.name, "uses.cpp")
        with open(source, "w") as f:
            f.write('#include "eval/strong_net.h"\n')
        compiled = compiles(source, generated)
        self.assertNotEqual(compiled.returncode, 0)
        self.assertIn("the hidden width must be a multiple of 16", " ".join(compiled.stderr.split()))


if __name__ == "__main__":
    unittest.main()
