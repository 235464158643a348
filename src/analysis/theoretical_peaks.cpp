#include "analysis/theoretical_peaks.h"

#include <cmath>
#include <string>
#include <vector>

#include "model/constants.h"
#include "model/engine_name.h"
#include "model/number_text.h"
#include "model/run_error.h"

namespace quelm {
namespace {

// Levich limiting current at the rotating disk (Levich, Acta Physicochim. URSS 17 (1942) 257).
double Levich(double n, double P, double D, const ParameterSet& p) {
    return 0.62 * n * P * Pow(D, 2.0 / 3.0) * Sqrt(p.Rotation) * Pow(p.Viscosity, -1.0 / 6.0);
}

// Cottrell-type factor of the pulse techniques.
double PulseCurrent(double n, double P, double D, const ParameterSet& p) {
    return n * P * Sqrt(Div(D, kPi * p.tp));
}

// A reversible pulse peak in units of nFAC sqrt(D / (pi tp)) and its potential from E1/2.
struct PulsePeak {
    double psi = 0.0;
    double offset = 0.0;  // V
};

// Deficit of the oxidised form at the surface, reversible wave, u = nf (E - E1/2).
double Deficit(double u) {
    return 1.0 / (1.0 + std::exp(u));
}

// Differential pulse at a stationary plane as the analytic simulation applies it: from the
// bulk the base potential for td - tp, then the pulse dE for tp. The pulse term
// (1 - s) / (1 + s) at its maximum is Parry & Osteryoung's (Anal. Chem. 37 (1965) 1634);
// superposing the Cottrell terms adds the base current's own decay over the pulse,
// beta = sqrt(tp / (td - tp)) - sqrt(tp / td) times the base deficit. The extreme over the
// base potential is found by golden section.
PulsePeak DiffPulsePeak(double nf, double dE, double tp, double td) {
    const double beta = Sqrt(Div(tp, td - tp)) - Sqrt(Div(tp, td));
    const double sign = dE < 0.0 ? 1.0 : -1.0;
    auto psi = [&](double u) {
        const double x1 = Deficit(u);
        return Deficit(u + nf * dE) - x1 - beta * x1;
    };
    double a = -30.0, b = 30.0;
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    for (int k = 0; k < 200; ++k) {
        const double c = b - g * (b - a), d = a + g * (b - a);
        if (sign * psi(c) > sign * psi(d)) {
            b = d;
        } else {
            a = c;
        }
    }
    const double u = 0.5 * (a + b);
    return {psi(u), u / nf};
}

// Square wave as the analytic simulation applies it: staircase steps dEs in the scan
// direction, each point X - Esw and then X + Esw (Esw = Epulse / 2) for tp, the net current
// the second sample minus the first. For a reversible wave the surface follows Nernst at
// once, so the net current is the superposition of Cottrell terms of the steps (O'Dea,
// Osteryoung & Osteryoung, Anal. Chem. 53 (1981) 695; the peak height is their dPsi_p,
// tabulated by Osteryoung & O'Dea, Electroanal. Chem. 14 (1986) 209). Evaluated over a scan
// wide enough to start from the bulk, with a parabola through the extreme.
PulsePeak SquareWavePeak(double nf, double dEs, double Esw) {
    const double s = nf * dEs, a = nf * Esw;
    const int points = static_cast<int>(std::ceil(60.0 / std::max(std::fabs(s), 1e-3))) + 1;
    if (points > 200000) throw RunError(failure::kOverflow);
    const double u0 = s < 0.0 ? 30.0 : -30.0;
    std::vector<double> x{0.0};  // deficits after each half period
    for (int k = 0; k < points; ++k) {
        const double u = u0 + k * s;
        x.push_back(Deficit(u - a));
        x.push_back(Deficit(u + a));
    }
    auto flux = [&](int end) {  // after half period `end`
        double J = 0.0;
        for (int m = 1; m <= end; ++m) J += (x[m] - x[m - 1]) / std::sqrt(end - m + 1.0);
        return J;
    };
    std::vector<double> net(static_cast<std::size_t>(points));
    int best = 0;
    for (int k = 0; k < points; ++k) {
        net[static_cast<std::size_t>(k)] = flux(2 * k + 2) - flux(2 * k + 1);
        if (std::fabs(net[static_cast<std::size_t>(k)]) >
            std::fabs(net[static_cast<std::size_t>(best)]))
            best = k;
    }
    if (best == 0 || best + 1 >= points)
        return {net[static_cast<std::size_t>(best)], (u0 + best * s) / nf};
    const double y0 = net[static_cast<std::size_t>(best - 1)],
                 y1 = net[static_cast<std::size_t>(best)],
                 y2 = net[static_cast<std::size_t>(best + 1)];
    const double t = 0.5 * (y0 - y2) / (y0 - 2.0 * y1 + y2);
    return {y1 - 0.25 * (y0 - y2) * t, (u0 + (best + t) * s) / nf};
}

// Shoup & Szabo, J. Electroanal. Chem. 140 (1982) 237: the diffusion-limited current at a
// microdisc t after a step, 4nFDCr f(4Dt / r2).
double ShoupSzabo(double n, double D, double C, double r, double t) {
    const double tau = Div(4.0 * D * t, r * r);
    const double s = 1.0 / Sqrt(tau);
    return 4.0 * n * kFaradayMilli * D * C * r *
           (0.7854 + 0.8862 * s + 0.2146 * std::exp(-0.7823 * s));
}

std::string Formatted(const std::optional<double>& value, const char* pattern) {
    return value ? FormatNumber(Checked(*value), pattern) : std::string("-");
}

}  // namespace

TheoreticalValues TheoreticalValuesFor(const ParameterSet& p, int i) {
    TheoreticalValues v;
    const double n = p.n[i];
    const double alpha = p.alpha[i];
    const double ks = p.ks[i];
    const double D = p.D[2 * i - 1];  // oxidised species
    const double Dred = p.D[2 * i];
    const double Cox = p.C[2 * i - 1];
    const double r = p.Radius;
    const double l = p.Length;
    const double f = p.f;
    const double RTF = p.RTF;
    const double rate = p.ScanRate;

    const double eHalf = p.E0[i] + Div(RTF, 2.0 * n) * Log(Div(Dred, D));
    // The concentration goes from mol/L to mol/cm3.
    const double P = kFaradayMilli * p.Area * Cox;

    const std::optional<MechanismId> mechanism = p.Mechanism;
    const TechniqueId technique = p.Technique;

    if (mechanism == MechanismId::kCatalytic) {
        v.IpRev = n * P * Sqrt(p.kf[i] * D);
        v.ERev = eHalf;
        return v;
    }
    if (mechanism != MechanismId::kSingle) return v;
    // A slow sweep and the DC staircase at the rotating disk reach the Levich limiting current.
    if (p.Electrode == ElectrodeId::kRotatingDisk &&
        (technique == TechniqueId::kSweep || technique == TechniqueId::kDc)) {
        v.IpRev = Levich(n, P, D, p);
        return v;
    }

    switch (technique) {
        case TechniqueId::kSweep:
            switch (p.Electrode) {
                case ElectrodeId::kPlanar:
                    v.IpRev = 0.4463 * P * n * Sqrt(n * f * rate * D);
                    v.ERev = eHalf - 1.109 * RTF / n;
                    v.IpIrr = 0.4958 * P * n * Sqrt(alpha * n * f * rate * D);
                    v.EIrr =
                        eHalf - Div(RTF, alpha * n) *
                                    (Log(Div(Sqrt(Div(alpha * D * n * rate, RTF)), ks)) + 0.78);
                    break;
                case ElectrodeId::kSphere:
                case ElectrodeId::kHemisphere:
                case ElectrodeId::kCylinder:
                case ElectrodeId::kHemicylinder:
                    v.IpRev = Div(n * P * D, r);
                    break;
                case ElectrodeId::kMicrodisc:
                    // Steady-state microdisc current 4 n F D C r, C in mol/cm3.
                    v.IpRev = 4.0 * n * kFaradayMilli * D * Cox * r;
                    break;
                case ElectrodeId::kThinFilm:
                    v.IpRev = n * n * P * f * l * rate / 4.0;
                    v.ERev = p.E0[i] + (RTF / n) * Log(Div(kSqrtPi * n * l, Sqrt(p.td * D)));
                    if (!p.EarlierForms) {
                        // Hubbard & Anson (Electroanal. Chem. 4 (1970) 129): the reversible
                        // peak at E0; Hubbard (J. Electroanal. Chem. 22 (1969) 165): the
                        // irreversible one a n2 F2 A l C v / (e RT) at E0 + (RT / a n F)
                        // ln(RT ks / (a n F v l)). (The earlier forms put the reversible peak
                        // where their shifted E0 was.)
                        v.ERev = p.E0[i];
                        v.IpIrr = alpha * n * n * P * f * l * rate / std::exp(1.0);
                        v.EIrr = p.E0[i] +
                                 Div(RTF, alpha * n) * Log(Div(ks * RTF, alpha * n * rate * l));
                    }
                    break;
                default:
                    break;
            }
            break;
        case TechniqueId::kDc:
            switch (p.Electrode) {
                case ElectrodeId::kPlanar:
                    v.IpRev = n * P * Sqrt(Div(D, kPi * p.td));
                    v.ERev = eHalf;
                    v.EIrr = eHalf + Div(RTF, alpha * n) * Log(1.35 * ks * Sqrt(Div(p.td, D)));
                    break;
                case ElectrodeId::kSphere:
                case ElectrodeId::kHemisphere:
                case ElectrodeId::kMicrodisc:
                    v.IpRev = n * P * D * (Div(1.0, Sqrt(kPi * D * p.td)) + Div(1.0, r));
                    // The disc is no sphere: its own transient (the earlier forms took the
                    // sphere's).
                    if (!p.EarlierForms && p.Electrode == ElectrodeId::kMicrodisc) {
                        v.IpRev = ShoupSzabo(n, D, Cox, r, p.td);
                        v.ERev = eHalf;
                    }
                    break;
                case ElectrodeId::kCylinder:
                case ElectrodeId::kHemicylinder:
                    v.IpRev = n * P * D *
                              (Div(1.0, Sqrt(kPi * D * p.td)) +
                               Div(2.0, r * Log(Div(4.0 * D * p.td, r * r))));
                    break;
                default:
                    break;
            }
            break;
        case TechniqueId::kNormalPulse:
            v.IpRev = PulseCurrent(n, P, D, p);
            if (!p.EarlierForms && p.Electrode == ElectrodeId::kMicrodisc)
                v.IpRev = ShoupSzabo(n, D, Cox, r, p.tp);
            v.ERev = eHalf - p.Epulse;
            break;
        case TechniqueId::kDifferentialPulse:
        case TechniqueId::kSquareWave: {
            if (!p.EarlierForms) {
                const double scanSign = p.Eend > p.Estart ? 1.0 : -1.0;
                const PulsePeak peak =
                    technique == TechniqueId::kDifferentialPulse
                        ? DiffPulsePeak(n * f, p.Epulse, p.tp, p.td)
                        : SquareWavePeak(n * f, scanSign * p.Estep, p.Epulse / 2.0);
                v.IpRev = PulseCurrent(n, P, D, p) * peak.psi;
                v.ERev = eHalf + peak.offset;
                break;
            }
            const double sigma = Exp(n * f * p.Epulse / 2.0);
            const double factor =
                technique == TechniqueId::kDifferentialPulse ? 1.0 : kSquareWaveScale;
            v.IpRev = factor * PulseCurrent(n, P, D, p) * Div(1.0 - sigma, 1.0 + sigma);
            v.ERev = technique == TechniqueId::kDifferentialPulse ? eHalf - p.Epulse / 2.0 : eHalf;
            break;
        }
        default:
            break;
    }
    return v;
}

void TheoreticalPeaks(const ParameterSet& params, const MechanismTables& mech, ResultText& results,
                      MessageBox& messages) {
    results.ShowResults();
    results.PrintResults({PrintItem::Text("Theoretical limiting current:")});

    // Peaked techniques report a peak potential, the wave-shaped ones a half-wave potential.
    const TechniqueId technique = params.Technique;
    const bool peaked = technique == TechniqueId::kSweep ||
                        technique == TechniqueId::kDifferentialPulse ||
                        technique == TechniqueId::kSquareWave;
    const std::string label = peaked ? "Ep = " : "E1/2 = ";
    try {
        for (int i = 1; i <= mech.NCharge; ++i) {
            const TheoreticalValues v = TheoreticalValuesFor(params, i);
            auto line = [&](const char* title, const std::optional<double>& e,
                            const std::optional<double>& ip) {
                PrintItem potential = PrintItem::Text(label + Formatted(e, "0.####"), ',');
                PrintItem current = PrintItem::Text("Ip = " + Formatted(ip, "0.####E-0"));
                if (e) potential.unit = "V";
                if (ip) current.unit = "A";
                results.PrintResults({PrintItem::Text(title), PrintItem::Number(i),
                                      PrintItem::Text(":", ','), potential, current});
            };
            line("Rev Peak ", v.ERev, v.IpRev);
            line("Irrev Peak ", v.EIrr, v.IpIrr);
        }
    } catch (const RunError& error) {
        messages.Show(TryAgainMessage("Theoretical Peak", error.Description()));
    }
    results.PrintResults({PrintItem::Text("Curve from the " + EngineName(params))});
}

}  // namespace quelm
