#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The engine row's naive way: pandas doing the download engine's job on the same answers, as a
# careful pandas user would write it. For each answer it parses the service's CSV text, drops the
# unusable bars, orders them oldest first keeping the last bar sent for a date, rescales open, high
# and low by adjusted close / close and writes them with as many decimals as the adjusted close has
# (at least two), merges them with the security's data file (the stored records of other dates are
# kept; for a date in both the answer's wins) and writes the data file durably: to a temporary in
# the same folder, fsync, rename over it. On the bench's answers it writes the engine's bytes; the
# work is the same, except that pandas reads the whole stored file where the engine stops at the
# answer's first date.
#
#   engine_pandas.py ANSWER DATAFILE COUNT
#
# ANSWER holds the answer's bytes, read once into memory before the clock starts, as the engine's
# benchmark replays its answer from memory. The script prints the seconds its COUNT answers took,
# so that Python's start-up and the import of pandas are not counted.
import io
import os
import sys
import time

import pandas as pd

HEADER = "Date,Open,High,Low,Close,Volume,Adj. Close*"
PRICES = ["Open", "High", "Low", "Close"]


def parse_answer(body):
    bars = pd.read_csv(io.BytesIO(body))
    bars.columns = ["Date", "Open", "High", "Low", "Close", "Volume", "Adj"]
    bars["Date"] = pd.to_datetime(bars["Date"], format="%Y-%m-%d", errors="coerce")
    usable = bars["Date"].notna() & (bars[PRICES] > 0).all(axis=1) & (bars["High"] >= bars["Low"])
    bars = bars[usable & bars["Adj"].notna()]
    bars = bars.sort_values("Date", kind="stable").drop_duplicates("Date", keep="last")
    return bars


# The shortest text that reads back as the same number, without a point for a whole number.
def plain(values):
    return values.astype(str).str.removesuffix(".0")


def fixed(values, decimals):
    text = pd.Series(index=values.index, dtype=object)
    for places in decimals.unique():
        rows = decimals == places
        text[rows] = values[rows].map(("{:.%df}" % places).format)
    return text


# The records as the data file keeps them, one text column each; rescaled bars take the adjusted
# prices.
def records(bars):
    adjusted = plain(bars["Adj"])
    rescale = (bars["Adj"] > 0) & (bars["Adj"] != bars["Close"])
    decimals = adjusted.str.split(".").str[1].str.len().fillna(0).astype(int).clip(lower=2)
    factor = bars["Adj"] / bars["Close"]
    out = pd.DataFrame({"Date": bars["Date"].dt.strftime("%-d-%b-%y")}, index=bars.index)
    for column in PRICES:
        scaled = bars["Adj"] if column == "Close" else bars[column] * factor
        out[column] = pd.Series(index=bars.index, dtype=object)
        out.loc[~rescale, column] = plain(bars.loc[~rescale, column])
        out.loc[rescale, column] = fixed(scaled[rescale], decimals[rescale])
    out["Volume"] = bars["Volume"].astype("int64").astype(str)
    out["Adj. Close*"] = adjusted
    out["Key"] = bars["Date"]
    return out


def stored_records(path):
    if not os.path.exists(path):
        return pd.DataFrame(columns=HEADER.split(",") + ["Key"])
    stored = pd.read_csv(path, dtype=str, keep_default_na=False)
    stored["Key"] = pd.to_datetime(stored["Date"], format="%d-%b-%y", errors="coerce")
    return stored[stored["Key"].notna()]


def write_durably(path, table):
    temporary = path + ".tmp"
    text = table.drop(columns="Key").to_csv(index=False, lineterminator="\r\n")
    with open(temporary, "w", newline="") as file:
        # The data file's last record has no line break after it.
        file.write(text.removesuffix("\r\n"))
        file.flush()
        os.fsync(file.fileno())
    os.rename(temporary, path)


def download(body, path):
    answer = records(parse_answer(body))
    merged = pd.concat([stored_records(path), answer], ignore_index=True)
    merged = merged.drop_duplicates("Key", keep="last").sort_values("Key", kind="stable")
    write_durably(path, merged)


def main():
    answer_path, data_path, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(answer_path, "rb") as file:
        body = file.read()
    start = time.perf_counter()
    for _ in range(count):
        download(body, data_path)
    print(f"{time.perf_counter() - start:.6f}")


if __name__ == "__main__":
    main()
