"""The module's numbers are quelm-batch's, bit for bit, for the same statements."""

import json

import numpy as np
import pytest

import quelm
from conftest import read_csv

README = [("FormIns.Estep", "0.002"), ("FormIns.V", "0.05"), ("FormIns.ComboScan", "cycle"),
          ("FormExpr.Eze(1)", "0.05")]

CASES = {
    # the README's example (the accurate digital engine)
    "readme": README,
    # the analytic path at 242 points
    "analytic": [("FormMech.CheckDigital", "0"), ("FormIns.Estep", "0.005"),
                 ("FormIns.ComboScan", "cycle")],
    # the fixed-grid digital engine of the earlier versions, on a sphere
    "fixed grid": [("FormMech.CheckFixedGrid", "1"), ("FormIns.optElectrode", "2"),
                   ("FormIns.V", "0.2")],
    # the pulse techniques on the accurate engine
    "differential pulse": [("FormTech.optTech", "4")],
    "square wave": [("FormTech.optTech", "5"), ("FormMech.CheckDigital", "0")],
}


def script_of(settings):
    return "".join(f"set {a} = {v}\n" for a, v in settings)


@pytest.mark.parametrize("case", CASES)
def test_simulated_curves_equal_the_batch_export(case, batch, tmp_path):
    settings = CASES[case]
    out = batch(script_of(settings) + "run mnuSimulate\nfile out.csv\nrun mnuExport\n"
                "run mnuFindPeak\n")
    e, i = read_csv(tmp_path / "out.csv")
    s = quelm.Session()
    for address, value in settings:
        s[address] = value
    r = s.simulate()
    assert r.E.dtype == np.float64 and r.E.tolist() == e
    assert r.I.tolist() == i
    assert len(r.t) == len(e) and r.t[0] == 0.0 and np.all(np.diff(r.t) > 0)
    assert s.run("mnuFindPeak") == out[-len(s.run("mnuFindPeak")):]


def test_the_readme_example_prints_its_peaks(batch):
    s = quelm.Session()
    for address, value in README:
        s[address] = value
    r = s.simulate()
    assert r.engine == "digital simulation, accurate engine"
    assert r.programme["scan_rate"] == 0.05 and r.programme["points"] == len(r.E) == 602
    peaks = s.run("mnuFindPeak")
    assert any(line.startswith("Ep2 - Ep1 =  .056") for line in peaks)


def test_surface_concentrations_and_output_quantities_where_asked(batch, tmp_path):
    s = quelm.Session()
    for address, value in README:
        s[address] = value
    r = s.simulate(surface=True)
    assert r.surface.shape == (len(r.E), 2) and r.output is None
    # At the start the electrode sees the bulk: all A (1 mM = 1e-6 mol/cm3 in the store).
    assert r.surface[0, 0] > 0 and r.surface[0, 0] > 100 * abs(r.surface[0, 1])
    s["formOption.ComboY"] = "surface concentration C"
    q = s.simulate()
    assert q.quantity == "surface concentration C"
    assert q.output.tolist() == r.surface.tolist() and q.I.tolist() == r.I.tolist()


def write_measured_curve(path, v, e0=0.05):
    """A measured CV made by the program itself (the analytic path) and written as a plain
    two-column table with a header: the fit must find its E0 again."""
    s = quelm.Session()
    for a, x in [("FormMech.CheckDigital", 0), ("FormIns.Estep", 0.005),
                 ("FormIns.ComboScan", "cycle"), ("FormIns.V", v), ("FormExpr.Eze(1)", e0)]:
        s[a] = x
    r = s.simulate()
    rows = "\n".join(f"{e!r},{i!r},{t!r}" for e, i, t in zip(r.E, r.I, r.t))
    path.write_text("Potential/V,Current/A,Time/s\n" + rows + "\n")


FIT_START = [("FormMech.CheckDigital", "0"), ("FormExpr.Eze(1)", "0.02"),
             ("FormExpr.CheckFitted(1)", "0")]


def undated(fit):
    """A fit entry without the date of its provenance, the one field two runs do not share."""
    fit = json.loads(json.dumps(fit))
    fit["provenance"].pop("date")
    return fit


def test_auto_fit_equals_the_batch_results_file(batch, tmp_path):
    write_measured_curve(tmp_path / "cv.csv", 0.1)
    # The curve was simulated as a linear ramp, which the import is told.
    batch(script_of(FIT_START) + "run mnuImportData\nfile cv.csv\nclick FormImport.cmdBrowse\n"
          "set FormImport.ComboWave = linear ramp\n"
          "click FormImport.cmdOK\nset FormExpr.CheckFitted(13) = 1\nrun mnuAutoFit\n"
          "results fit.json\n")
    expected = json.loads((tmp_path / "fit.json").read_text())["fit"]
    s = quelm.Session()
    for address, value in FIT_START:
        s[address] = value
    data = quelm.read_data(tmp_path / "cv.csv", waveform="linear ramp")
    fit = s.fit(data, params=["E0(1)"])
    assert undated(fit.to_dict()) == undated(expected)
    assert fit.names == ["E0(1)"] and fit.values["E0(1)"] == pytest.approx(0.05, abs=1e-6)
    assert fit.least_square == expected["leastSquare"]
    assert fit.report and fit.termination == expected["termination"]
    assert undated(s.results()["fit"]) == undated(expected)


def test_global_fit_over_two_scan_rates_equals_the_batch_run(batch, tmp_path):
    write_measured_curve(tmp_path / "slow.csv", 0.05)
    write_measured_curve(tmp_path / "fast.csv", 0.5)
    imports = "".join(f"run mnuImportData\nfile {n}\nclick FormImport.cmdBrowse\n"
                      "set FormImport.ComboWave = linear ramp\nclick FormImport.cmdOK\n"
                      for n in ("slow.csv", "fast.csv"))
    batch(script_of(FIT_START) + "set formOption.overlap = 1\n" + imports +
          "set FormExpr.CheckFitted(13) = 1\nset FormExpr.CheckFitted(24) = 1\n"
          "run mnuGlobalFit\nresults fit.json\n")
    expected = json.loads((tmp_path / "fit.json").read_text())["fit"]
    s = quelm.Session()
    for address, value in FIT_START:
        s[address] = value
    curves = [quelm.read_data(tmp_path / n, waveform="linear ramp")[0]
              for n in ("slow.csv", "fast.csv")]
    fit = s.fit(curves, params=["E0(1)", "D(1)"])
    assert undated(fit.to_dict()) == undated(expected)
    assert fit.values["E0(1)"] == pytest.approx(0.05, abs=1e-5)
    assert fit.covariance.shape == (2, 2) and fit.covariance[0, 0] > 0
    assert s["formOption.overlap"] == "0"  # the session's own tick is put back


def test_a_fit_names_its_refusals(tmp_path):
    write_measured_curve(tmp_path / "cv.csv", 0.1)
    curve = quelm.read_data(tmp_path / "cv.csv")[0]
    s = quelm.Session()
    with pytest.raises(quelm.QuelmError, match=r'no fit parameter is named "E0" \(the names: C\(1\)'):
        s.fit(curve, params=["E0"])
    with pytest.raises(TypeError):
        s.fit([], params=["E0(1)"])
