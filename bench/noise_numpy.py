"""The noise figures of noise_bench.cpp in vectorised numpy, on the same float32 samples.

noise_numpy.py FILE RATE SEGMENT prints: allan seconds, allan peak kB added, psd seconds,
psd peak kB added, adev at tau0, psd bin 1.
"""
import resource
import sys
import time

import numpy as np


def peak_kb():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss


def allan(y, tau0):
    n = y.size
    # Phase from the running sum, in float64, less the mean (numpy's usual way: O(n) memory).
    x = np.concatenate(([0.0], np.cumsum(y - y.mean(), dtype=np.float64)))
    out = []
    m = 1
    while 2 * m <= n - 1:
        z = x[2 * m:] - 2.0 * x[m:-m] + x[:-2 * m]
        adev = np.sqrt(np.dot(z, z) / (2.0 * m * m * z.size))
        blocks = n // m
        means = y[: blocks * m].astype(np.float64).reshape(blocks, m).mean(axis=1)
        d = np.diff(means)
        plain = np.sqrt(np.dot(d, d) / (2.0 * d.size))
        out.append((m * tau0, adev, plain))
        m *= 2
    return out


def welch(y, fs, seg):
    step = seg // 2
    count = (y.size - seg) // step + 1
    w = 0.5 - 0.5 * np.cos(2.0 * np.pi * np.arange(seg) / seg)
    s2 = np.dot(w, w)
    acc = np.zeros(seg // 2 + 1)
    batch = 64  # segments per rfft call: bounded memory, still vectorised
    for k0 in range(0, count, batch):
        k1 = min(count, k0 + batch)
        idx = np.arange(k0, k1)[:, None] * step + np.arange(seg)[None, :]
        s = y[idx].astype(np.float64)
        s -= s.mean(axis=1, keepdims=True)
        s *= w
        f = np.fft.rfft(s, axis=1)
        acc += (f.real ** 2 + f.imag ** 2).sum(axis=0)
    psd = acc / (fs * s2 * count)
    psd[1:-1] *= 2.0
    return psd


def main():
    path, rate, seg = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
    y = np.fromfile(path, dtype=np.float32)
    y.sum()  # touched, so the peaks below are the steps' own
    # Welch first: its peak is the smaller, and a high-water mark only shows what rises above it.
    p0 = peak_kb()
    t0 = time.perf_counter()
    p = welch(y, rate, seg)
    t1 = time.perf_counter()
    p1 = peak_kb()
    a = allan(y, 1.0 / rate)
    t2 = time.perf_counter()
    p2 = peak_kb()
    print(t2 - t1, p2 - p1, t1 - t0, p1 - p0, a[0][1], p[1])


if __name__ == "__main__":
    main()
