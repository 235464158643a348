"""quelm.read_data reads a data file as Import Data does: units, scan rate, sign, cycles."""

import numpy as np
import pytest

import quelm


@pytest.fixture
def cv():
    s = quelm.Session()
    s["FormMech.CheckDigital"] = False
    s["FormIns.ComboScan"] = "cycle"
    return s.simulate()


def test_an_anodic_positive_table_in_mv_and_microamperes_comes_back_as_the_curve(cv, tmp_path):
    path = tmp_path / "cv.csv"
    rows = "".join(f"{e * 1000!r};{-i * 1e6!r};{t!r}\n" for e, i, t in zip(cv.E, cv.I, cv.t))
    path.write_text("E/mV;I/uA;t/s\n" + rows)
    data = quelm.read_data(path)
    assert (data.format, len(data)) == ("delimited text", 1)
    assert [c[1:] for c in data.columns] == [("mV", "potential"), ("uA", "current"),
                                             ("s", "time")]
    assert data.anodic_positive and "anodic" in data.sign_note and data.sign
    curve = data[0]
    assert curve.programme["scan_rate"] == pytest.approx(0.01, rel=1e-9)
    assert curve.programme["Estep"] == pytest.approx(0.005, rel=1e-9)
    assert curve.programme["technique"] == "sweep" and curve.scan_rate_known
    # the whole programme as the file recorded it: down and back up, the vertex written twice
    assert [g[0] for g in curve.programme["segments"]] == ["ramp", "ramp"]
    assert curve.programme["segments"][1][1] == curve.programme["segments"][0][2]
    assert curve.programme["rest"] == 0.0
    assert (curve.programme["waveform"], curve.programme["sampling"]) == ("staircase",
                                                                          "end of step")
    # the reduction-positive curve again, to the rounding of the unit conversions
    assert np.allclose(curve.E, cv.E, rtol=0, atol=1e-12)
    assert np.allclose(curve.I, cv.I, rtol=1e-12, atol=1e-20)


def test_what_the_header_records_is_given_and_nothing_where_it_records_nothing(cv, tmp_path):
    rows = "".join(f"{t!r}\t{e!r}\t{-i * 1e3!r}\n" for e, i, t in zip(cv.E, cv.I, cv.t))
    path = tmp_path / "cv.mpt"
    path.write_text("EC-Lab ASCII FILE\nNb header lines : 7\n\nCyclic Voltammetry\n"
                    "Electrode surface area : 7.1 mm\u00b2\nReference electrode : Ag/AgCl (3 M KCl)\n"
                    "time/s\tEwe/V\t<I>/mA\n" + rows, encoding="utf-8")
    data = quelm.read_data(path)
    assert data.area == pytest.approx(0.071, rel=1e-12)
    assert (data.reference, data.technique) == ("Ag/AgCl", "Cyclic Voltammetry")
    assert "electrode area 0.071 cm2" in data.header
    plain = tmp_path / "plain.csv"
    plain.write_text("".join(f"{e!r},{i!r}\n" for e, i in zip(cv.E, cv.I)))
    data = quelm.read_data(plain)
    assert (data.area, data.reference, data.technique, data.header) == (None, None, None, [])


def test_every_cycle_of_a_file_is_a_curve(cv, tmp_path):
    path = tmp_path / "two.csv"
    rows = "".join(f"{e!r},{i!r}\n" for e, i in zip(cv.E, cv.I))
    path.write_text("Potential/V,Current/A\n" + rows + rows)
    data = quelm.read_data(path)
    assert len(data) == 2 and data[0].cycle != data[1].cycle
    assert data[1].I.tolist() == data[0].I.tolist()
    assert data[-1] is not None
    with pytest.raises(IndexError):
        data[2]


@pytest.mark.parametrize("name, text, message", [
    ("missing.csv", None, "Import Data Error: cannot open "),
    ("words.txt", "hello\nworld\n", "Import Data Error: the file holds a header but no rows of numbers."),
])
def test_a_file_that_cannot_be_imported_raises_the_dialogs_message(tmp_path, name, text, message):
    if text is not None:
        (tmp_path / name).write_text(text)
    with pytest.raises(quelm.QuelmError) as error:
        quelm.read_data(tmp_path / name)
    assert str(error.value).startswith(message)
